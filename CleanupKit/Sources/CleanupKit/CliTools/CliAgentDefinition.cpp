/*
 * Reads a launch agent file into a label, a program and arguments, and works out from these which
 * program the agent really stands for. `read` picks the form by the file's extension and hands the
 * bytes to the matching parser. The program questions all start from `firstProgram`, then look
 * past an interpreter to its script.
 */
#include <algorithm>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>

namespace corvane {
namespace {

// Far above any real agent file.
constexpr std::size_t agentFileLimit = 4 * 1024 * 1024;

// Compares the whole last component: "/usr/bin/python3" is an interpreter, "python3.11" is not.
bool isInterpreter(std::string_view program) {
  const std::string name = Path::lastComponent(program);
  return std::ranges::find(CliAgentDefinition::interpreterNames, name) !=
         std::end(CliAgentDefinition::interpreterNames);
}

}  // namespace

std::optional<std::string> CliAgentDefinition::firstProgram() const {
  if (program) {
    return program;
  }
  if (!arguments.empty()) {
    return arguments.front();
  }
  return std::nullopt;
}

std::vector<std::string> CliAgentDefinition::programCandidates() const {
  const std::optional<std::string> first = firstProgram();
  if (!first) {
    return {};
  }
  std::vector<std::string> candidates = {*first};
  // The first argument repeats the program's name, so the script is the second. For "node",
  // "--inspect", "/opt/a.js" the second is an option, and no script is added.
  if (isInterpreter(*first) && arguments.size() >= 2 && arguments[1].starts_with('/')) {
    candidates.push_back(arguments[1]);
  }
  return candidates;
}

std::optional<std::string> CliAgentDefinition::ownProgram() const {
  const std::optional<std::string> first = firstProgram();
  if (!first || Path::lastComponent(*first) == "env") {
    return std::nullopt;
  }
  // Stricter than `programCandidates`: the interpreter itself is never returned, so "bash" with
  // "/opt/run.sh" gives the script and "bash" with "-c" gives nothing.
  if (isInterpreter(*first)) {
    if (arguments.size() >= 2 && arguments[1].starts_with('/')) {
      return arguments[1];
    }
    return std::nullopt;
  }
  if (!first->starts_with('/')) {
    return std::nullopt;
  }
  return first;
}

std::optional<CliAgentDefinition> CliAgentDefinition::fromPropertyList(const PropertyValue& value) {
  if (value.dictionary() == nullptr) {
    return std::nullopt;
  }
  CliAgentDefinition definition;
  definition.label = value.stringMember("Label");
  definition.program = value.stringMember("Program");
  if (const PropertyValue* list = value.member("ProgramArguments")) {
    // A list that does not read as texts leaves the arguments empty without rejecting the
    // definition.
    definition.arguments = list->stringList().value_or(std::vector<std::string>{});
  }
  return definition;
}

std::string CliAgentDefinition::unitLabel(std::string_view path) {
  std::string name = Path::lastComponent(path);
  if (name.ends_with(".service")) {
    name.resize(name.size() - std::string_view(".service").size());
  }
  return name;
}

std::optional<CliAgentDefinition> CliAgentDefinition::read(std::string_view path,
                                                           std::string_view home) {
  const std::string name = Path::lastComponent(path);
  // Decided from the name before any reading, so files of other kinds are never opened.
  const bool isPropertyList = name.ends_with(".plist");
  if (!isPropertyList && !name.ends_with(".service")) {
    return std::nullopt;
  }
  const Result<std::string> bytes = FileSystem::readRegularFile(path, agentFileLimit);
  if (!bytes) {
    return std::nullopt;
  }
  // A unit that could be read gives a definition even without a command line, while a property
  // list can still fail to parse.
  if (!isPropertyList) {
    return fromSystemdUnit(*bytes, home);
  }
  const Result<PropertyValue> value = PropertyList::parse(*bytes);
  return value ? fromPropertyList(*value) : std::nullopt;
}

}  // namespace corvane
