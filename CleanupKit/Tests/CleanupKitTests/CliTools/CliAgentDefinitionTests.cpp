/*
 * Checks how the definition of a background agent is read from a property list or a systemd unit,
 * and which program it is then said to run. Both readers fill the same three fields: label,
 * program and arguments. From these, the candidates list what the agent starts, and the own
 * program narrows that to the tool itself, looking past an interpreter to its script. The last
 * test goes through real files, where the extension picks the reader.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// An argument without a value leaves its key out altogether, which differs from a key holding the
// wrong type. The argument list arrives as a ready PropertyValue so that a test can also pass one
// with elements that are not text.
PropertyValue agentList(std::optional<std::string> label, std::optional<std::string> program,
                        std::optional<PropertyValue> arguments) {
  PropertyValue::Dictionary dictionary;
  if (label) {
    dictionary["Label"] = *label;
  }
  if (program) {
    dictionary["Program"] = *program;
  }
  if (arguments) {
    dictionary["ProgramArguments"] = *arguments;
  }
  return dictionary;
}

TEST(CliAgentDefinitionTests, PropertyListsGiveLabelProgramAndArguments) {
  const std::optional<CliAgentDefinition> full = CliAgentDefinition::fromPropertyList(
      agentList("ai.tool", "/opt/tool", PropertyValue(Strings{"/usr/bin/node", "/a.js"})));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->label, "ai.tool");
  // Program wins over the first argument when both are given; without it, as in the next case, the
  // first argument is the program.
  EXPECT_EQ(full->firstProgram(), "/opt/tool");
  EXPECT_THAT(full->arguments, ElementsAre("/usr/bin/node", "/a.js"));

  const auto argumentsOnly = CliAgentDefinition::fromPropertyList(
      agentList(std::nullopt, std::nullopt, PropertyValue(Strings{"/opt/tool", "serve"})));
  EXPECT_FALSE(argumentsOnly->label.has_value());
  EXPECT_EQ(argumentsOnly->firstProgram(), "/opt/tool");

  // One number among the arguments discards the whole list, not just that element. Keeping the
  // rest would shift positions and could present an option as the program.
  PropertyValue::Array mixed = {PropertyValue("/opt/tool"), PropertyValue(std::int64_t{3})};
  const auto notTexts = CliAgentDefinition::fromPropertyList(
      agentList(std::nullopt, std::nullopt, PropertyValue(mixed)));
  EXPECT_THAT(notTexts->arguments, IsEmpty());
  EXPECT_FALSE(notTexts->firstProgram().has_value());

  // A value of the wrong type counts as absent, yet the dictionary still yields a definition. Only
  // the last case, whose root is an array, yields none at all.
  const auto numberLabel = CliAgentDefinition::fromPropertyList(PropertyValue::Dictionary{
      {"Label", PropertyValue(std::int64_t{4})}, {"Program", PropertyValue(true)}});
  EXPECT_FALSE(numberLabel->label.has_value());
  EXPECT_FALSE(numberLabel->program.has_value());
  EXPECT_FALSE(CliAgentDefinition::fromPropertyList(PropertyValue(Strings{"x"})).has_value());
}

TEST(CliAgentDefinitionTests, UnitCommandLinesAreReadLikeSystemdReadsThem) {
  struct Case {
    std::string unit;
    Strings arguments;
  };
  // The prefixes -, +, ! and @ are stripped from the program, and @ also drops the word after it,
  // so "@/opt/tool tool-name a" gives /opt/tool and a. A quoted empty string remains an argument.
  // The first ExecStart counts unless an empty assignment clears it: /first, then empty, then
  // /third gives /third. A lone semicolon ends the command, and lines outside [Service] are
  // ignored.
  for (const auto& [unit, arguments] : std::vector<Case>{
           {"[Service]\nExecStart=/opt/tool serve --port 8\n",
            {"/opt/tool", "serve", "--port", "8"}},
           {"[Service]\nExecStart=-/opt/tool\n", {"/opt/tool"}},
           {"[Service]\nExecStart=+!/opt/tool a\n", {"/opt/tool", "a"}},
           {"[Service]\nExecStart=@/opt/tool tool-name a\n", {"/opt/tool", "a"}},
           {"[Service]\nExecStart=-@/opt/tool name\n", {"/opt/tool"}},
           {"[Service]\nExecStart=%h/.tool/bin/tool --data=%h/x 100%%\n",
            {"/home/me/.tool/bin/tool", "--data=/home/me/x", "100%"}},
           {"[Service]\nExecStart=\"/opt/my tool/run\" 'a b' c\\ d \"\"\n",
            {"/opt/my tool/run", "a b", "c d", ""}},
           {"[Service]\nExecStart = /usr/bin/python3 \\\n   %h/app/main.py\n",
            {"/usr/bin/python3", "/home/me/app/main.py"}},
           {"[Service]\nExecStart=/first\nExecStart=/second\n", {"/first"}},
           {"[Service]\nExecStart=/first\nExecStart=\nExecStart=/third\n", {"/third"}},
           {"[Service]\nExecStart=/a x ; /b y\n", {"/a", "x"}},
           {"[Unit]\nExecStart=/not-here\n[Service]\n# ExecStart=/commented\n; x\n"
            "ExecStartPre=/pre\nExecStart=/here\n[Install]\nExecStart=/after\n",
            {"/here"}},
           {"[Service]\r\nExecStart=/crlf arg\r\n", {"/crlf", "arg"}},
           {"[Service]\nType=simple\n", {}},
           {"", {}},
       }) {
    // The home passed here replaces %h. A unit carries no label of its own, so that field stays
    // empty and the file name has to supply it.
    const CliAgentDefinition definition = CliAgentDefinition::fromSystemdUnit(unit, "/home/me");
    EXPECT_EQ(definition.arguments, arguments) << unit;
    EXPECT_FALSE(definition.label.has_value());
    EXPECT_FALSE(definition.program.has_value());
  }
}

TEST(CliAgentDefinitionTests, InterpretersPointAtTheirScriptAndLaunchersAtNothing) {
  struct Case {
    std::optional<std::string> program;
    Strings arguments;
    Strings candidates;
    std::optional<std::string> ownProgram;
  };
  // A script counts only as an absolute path right after an interpreter: node with
  // /h/.tool/index.js points at the script, while -c or script.rb leaves bash or ruby as the sole
  // candidate and no own program. env hides what it launches, so it has no own program either.
  // Relative names such as ollama remain candidates but cannot be an own program.
  for (const auto& [program, arguments, candidates, ownProgram] : std::vector<Case>{
           {std::nullopt,
            {"/opt/tool/bin/tool", "run"},
            {"/opt/tool/bin/tool"},
            "/opt/tool/bin/tool"},
           {std::nullopt,
            {"/usr/bin/node", "/h/.tool/index.js"},
            {"/usr/bin/node", "/h/.tool/index.js"},
            "/h/.tool/index.js"},
           {"/usr/local/bin/python3",
            {"python3", "/h/app/main.py"},
            {"/usr/local/bin/python3", "/h/app/main.py"},
            "/h/app/main.py"},
           {std::nullopt, {"/bin/bash", "-c", "/h/x"}, {"/bin/bash"}, std::nullopt},
           {std::nullopt, {"/usr/bin/ruby", "script.rb"}, {"/usr/bin/ruby"}, std::nullopt},
           {std::nullopt,
            {"/usr/bin/env", "node", "/h/.tool/index.js"},
            {"/usr/bin/env"},
            std::nullopt},
           {"relative/tool", {}, {"relative/tool"}, std::nullopt},
           {std::nullopt, {"ollama", "serve"}, {"ollama"}, std::nullopt},
           {std::nullopt, {}, {}, std::nullopt},
       }) {
    const CliAgentDefinition definition{std::nullopt, program, arguments};
    EXPECT_EQ(definition.programCandidates(), candidates)
        << program.value_or(arguments.empty() ? "" : arguments[0]);
    EXPECT_EQ(definition.ownProgram(), ownProgram)
        << program.value_or(arguments.empty() ? "" : arguments[0]);
  }
}

TEST(CliAgentDefinitionTests, FilesAreReadByTheirExtensionInXmlOrBinaryForm) {
  const testing::TemporaryDirectory root;
  const PropertyValue list = agentList("ai.tool", std::nullopt, PropertyValue(Strings{"/opt/t"}));
  // Both forms are written under the same name, so the extension cannot tell them apart and the
  // reader has to recognise the form from the content.
  for (const PropertyList::Format format :
       {PropertyList::Format::xml, PropertyList::Format::binary}) {
    const Result<std::string> bytes = PropertyList::serialize(list, format);
    ASSERT_TRUE(bytes.hasValue());
    const std::string path = root.writeFile("ai.tool.plist", *bytes);
    const std::optional<CliAgentDefinition> definition = CliAgentDefinition::read(path, "/h");
    ASSERT_TRUE(definition.has_value());
    EXPECT_EQ(definition->label, "ai.tool");
    EXPECT_THAT(definition->arguments, ElementsAre("/opt/t"));
  }
  const std::string unit = root.writeFile("tool.service", "[Service]\nExecStart=%h/t\n");
  EXPECT_THAT(CliAgentDefinition::read(unit, "/h")->arguments, ElementsAre("/h/t"));
  EXPECT_EQ(CliAgentDefinition::unitLabel(unit), "tool");
  // Broken content, an unknown extension and an absent file all give no definition, rather than an
  // empty one that a caller might take for an agent without a program.
  EXPECT_FALSE(CliAgentDefinition::read(root.writeFile("x.plist", "not a list"), "/h").has_value());
  EXPECT_FALSE(CliAgentDefinition::read(root.writeFile("x.txt", "[Service]"), "/h").has_value());
  EXPECT_FALSE(CliAgentDefinition::read(root / "missing.plist", "/h").has_value());
}

}  // namespace
}  // namespace corvane
