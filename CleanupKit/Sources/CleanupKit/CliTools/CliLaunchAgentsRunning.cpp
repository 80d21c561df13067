// Which launch agents are running: launchd's job list where launchctl exists, else systemd's list
// of running user services.
#include <algorithm>
#include <vector>

#include <CleanupKit/CliTools/CliLaunchAgents.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <PlatformKit/FileSystem.hpp>

namespace corvane::CliToolInventory {
namespace {

// The pieces are views into `line` and stay valid only as long as its text does. A run of blanks
// counts as one separator, and a blank line gives no pieces.
std::vector<std::string_view> columns(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t begin = line.find_first_not_of(" \t\r", start);
    if (begin == std::string_view::npos) {
      break;
    }
    std::size_t end = line.find_first_of(" \t\r", begin);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    result.push_back(line.substr(begin, end - begin));
    start = end;
  }
  return result;
}

// A lone sign fails, because nothing is left once it is removed. That matters for launchctl, which
// prints "-" in place of a process id for a job that is not running.
bool isDecimalInteger(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) {
    text.remove_prefix(1);
  }
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::set<std::string> parseLaunchctlList(std::string_view output) {
  std::set<std::string> labels;
  const std::vector<std::string_view> lines = Detail::splitDroppingEmpty(output, '\n');
  // Starts at 1 to pass over the header. A line with the columns "412", "0" and "com.example.sync"
  // adds "com.example.sync"; with "-" in the first column it adds nothing.
  for (std::size_t index = 1; index < lines.size(); ++index) {
    const std::vector<std::string_view> fields = columns(lines[index]);
    if (!fields.empty() && isDecimalInteger(fields.front())) {
      labels.emplace(fields.back());
    }
  }
  return labels;
}

std::set<std::string> parseSystemctlUnits(std::string_view output) {
  std::set<std::string> labels;
  for (const std::string_view line : Detail::splitDroppingEmpty(output, '\n')) {
    std::vector<std::string_view> fields = columns(line);
    // A status mark before the unit name, should a version print one despite "--plain".
    if (!fields.empty() && (fields.front() == "●" || fields.front() == "*")) {
      fields.erase(fields.begin());
    }
    if (fields.empty()) {
      continue;
    }
    // The unit name is the first column once a mark is gone: "● sync.service loaded active
    // running" yields "sync". A name with another ending is ignored.
    std::string_view unit = fields.front();
    if (unit.ends_with(".service")) {
      unit.remove_suffix(std::string_view(".service").size());
      labels.emplace(unit);
    }
  }
  return labels;
}

std::optional<std::set<std::string>> launchctlRunningLabels(const CliToolEnvironment& environment,
                                                            const CancellationCheck& isCancelled) {
  if (FileSystem::isExecutableFile(environment.launchctlPath)) {
    const std::optional<std::string> output =
        runCapture({environment.launchctlPath, "list"}, 8, environment, isCancelled);
    // The choice of source rests on the executable alone: when launchctl exists but its listing
    // fails, the answer is empty and systemctl is not asked instead.
    return output ? std::optional(parseLaunchctlList(*output)) : std::nullopt;
  }
  const std::optional<std::string> output =
      runCapture({environment.systemctlPath, "--user", "list-units", "--type=service",
                  "--state=running", "--no-legend", "--plain"},
                 8, environment, isCancelled);
  return output ? std::optional(parseSystemctlUnits(*output)) : std::nullopt;
}

}  // namespace corvane::CliToolInventory
