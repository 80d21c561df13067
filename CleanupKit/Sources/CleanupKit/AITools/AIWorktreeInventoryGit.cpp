/*
 * Runs git with fixed options and turns its output into counts of changes. Every command goes
 * through `git`, which gives nothing on cancellation or failure. `inspectGit` depends on its
 * order: note the ".git" entry, confirm the top level, read the configuration, and only then ask
 * for the status, because the status could start programs that the configuration names. The
 * parsers work on views into the process output, which must stay alive meanwhile.
 */
#include <array>

#include <CleanupKit/AITools/AIInventoryMetadata.hpp>
#include <CleanupKit/AITools/Detail/AIWorktreeGit.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AIWorktreeInventory::Detail {
namespace {

constexpr double gitTimeout = 1.25;
constexpr std::ptrdiff_t stdoutCap = 262'144;
constexpr std::ptrdiff_t stderrCap = 16'384;

// "section.<anything>.name": the section and the name with any subsection between them.
struct KeyPattern {
  std::string_view section;
  std::string_view name;
};

constexpr std::array<KeyPattern, 6> subsectionKeys = {{{"filter.", ".clean"},
                                                       {"filter.", ".smudge"},
                                                       {"filter.", ".process"},
                                                       {"diff.", ".textconv"},
                                                       {"diff.", ".command"},
                                                       {"remote.", ".promisor"}}};

constexpr std::array<std::string_view, 3> plainKeys = {"diff.external", "core.sshcommand",
                                                       "extensions.partialclone"};

// The NUL-separated pieces of `output` without empty ones.
std::vector<std::string_view> pieces(std::string_view output) {
  std::vector<std::string_view> found;
  std::size_t start = 0;
  while (start < output.size()) {
    // `min` turns "not found" into the end of the text; otherwise `end + 1` would wrap to 0 and
    // the loop would start over. For "a", NUL, NUL, "b" the ends are 1, 2 and 4, which gives "a"
    // and "b".
    const std::size_t end = std::min(output.find('\0', start), output.size());
    if (end > start) {
      found.push_back(output.substr(start, end - start));
    }
    start = end + 1;
  }
  return found;
}

std::string_view text(const ProcessRunResult::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<ProcessRunResult> IsolatedGit::git(const std::vector<std::string>& arguments,
                                                 std::string_view at) const {
  if (isCancelled && isCancelled()) {
    return std::nullopt;
  }
  std::vector<std::string> command = {gitPath, "--no-optional-locks",
                                      "-c",    "core.fsmonitor=false",
                                      "-c",    "core.untrackedCache=false",
                                      "-c",    "core.hooksPath=/dev/null",
                                      "-C",    std::string(at)};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProcessRunner::Environment environment = {{"PATH", "/usr/bin:/bin"},
                                                  {"HOME", home},
                                                  {"LC_ALL", "C"},
                                                  {"GIT_CONFIG_NOSYSTEM", "1"},
                                                  {"GIT_CONFIG_GLOBAL", "/dev/null"},
                                                  {"GIT_OPTIONAL_LOCKS", "0"},
                                                  {"GIT_TERMINAL_PROMPT", "0"},
                                                  {"GIT_NO_LAZY_FETCH", "1"}};
  ProcessRunner::Outcome outcome =
      ProcessRunner::runSync(command, environment, std::nullopt, gitTimeout,
                             ProcessOutputLimits(stdoutCap, stderrCap), isCancelled);
  if (!outcome || !outcome->succeeded()) {
    return std::nullopt;
  }
  return std::move(outcome).value();
}

bool IsolatedGit::isTopLevel(std::string_view folder) const {
  // Git also answers from inside a repository: for "/repo/src" it prints "/repo", which differs
  // from the folder and gives false. Both sides are made canonical because git may print a path
  // with links resolved.
  const std::optional<ProcessRunResult> result = git({"rev-parse", "--show-toplevel"}, folder);
  if (!result) {
    return false;
  }
  const std::string topLevel = Text::trimmingWhitespaceAndNewlines(result->stdoutString());
  return AIInventoryMetadata::canonicalPath(topLevel) == AIInventoryMetadata::canonicalPath(folder);
}

std::optional<GitStatus> IsolatedGit::inspectGit(std::string_view worktree) const {
  // Validated again after the status, so that counts read while ".git" was being replaced are
  // dropped.
  const auto gitEntry = UninstallFileBoundary::snapshot(std::string(worktree) + "/.git");
  if (!gitEntry || !isTopLevel(worktree)) {
    return std::nullopt;
  }
  // `status` runs the clean filters the repository configures, and agents write these folders
  // from outside repositories; such a repository gets no status at all.
  const std::optional<ProcessRunResult> configuration = git({"config", "--list", "-z"}, worktree);
  if (!configuration) {
    return std::nullopt;
  }
  for (const std::string_view entry : pieces(text(configuration->stdout))) {
    // With `-z` a line feed parts key from value; a key without a value has none and is taken
    // whole.
    const std::size_t separator = entry.find('\n');
    const std::string_view key = entry.substr(0, separator);
    const std::string_view value =
        separator == std::string_view::npos ? std::string_view() : entry.substr(separator + 1);
    if (startsProgramOrNetwork(key, value)) {
      return std::nullopt;
    }
  }
  // Untracked files are listed one by one, but an ignored folder that matches a pattern is one
  // record whatever it holds, so the ignored count can be far below the number of files. Changes
  // in submodules are left out.
  const std::optional<ProcessRunResult> status =
      git({"status", "--porcelain=v1", "-z", "--untracked-files=all", "--ignored=matching",
           "--ignore-submodules=all"},
          worktree);
  if (!status || !UninstallFileBoundary::validate(*gitEntry)) {
    return std::nullopt;
  }
  return parseStatus(text(status->stdout));
}

bool startsProgramOrNetwork(std::string_view key, std::string_view value) {
  const std::string name = Text::lowercased(key);
  if (name == "core.fsmonitor") {
    // The listing also holds the "false" that `git` itself passes, which must not count. Any other
    // text does, even the empty value of a bare key, which git reads as true.
    return value != "false";
  }
  if (std::find(plainKeys.begin(), plainKeys.end(), name) != plainKeys.end()) {
    return true;
  }
  // The length test keeps the two parts from sharing a dot: "filter.clean" has 12 characters,
  // fewer than 7 + 6, and fails, while "filter.x.clean" matches.
  return std::any_of(subsectionKeys.begin(), subsectionKeys.end(), [&](const KeyPattern& pattern) {
    return name.size() >= pattern.section.size() + pattern.name.size() &&
           name.starts_with(pattern.section) && name.ends_with(pattern.name);
  });
}

std::optional<GitStatus> parseStatus(std::string_view output) {
  const std::vector<std::string_view> records = pieces(output);
  GitStatus status;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const std::string_view record = records[index];
    // Too short for two state letters and a path, so the whole output is given up rather than
    // counted in part. Empty output has no records and still gives a status.
    if (record.size() <= 2) {
      return std::nullopt;
    }
    const char x = record[0];
    const char y = record[1];
    if (x == '!' && y == '!') {
      ++status.ignored;
    } else if (x == '?' && y == '?') {
      ++status.untracked;
    } else {
      ++status.tracked;
      if (x == 'R' || x == 'C' || y == 'R' || y == 'C') {
        ++index;  // the source path of the rename or copy
      }
    }
  }
  return status;
}

}  // namespace corvane::AIWorktreeInventory::Detail
