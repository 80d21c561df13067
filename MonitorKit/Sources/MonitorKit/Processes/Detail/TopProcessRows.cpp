/*
 * Turns measured candidates into the rows to be listed. orderAndMake ranks them and calls
 * makeTopProcess on each until enough rows exist; makeTopProcess looks the process up again,
 * rejects it if the pid now belongs to another run, and picks the name to show. The inspector
 * supplies all process facts, and nothing is stored here between calls.
 */
#include <algorithm>

#include <MonitorKit/Processes/Detail/TopProcessRows.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::TopProcessRows {
namespace {

// The kernel keeps 15 bytes of a command name; a longer name is taken from the program's first
// argument when that begins with the short one, up to the 32 bytes the list shows.
constexpr std::size_t truncatedCommandLength = 15;
constexpr std::size_t longNameLength = 32;

std::string longName(const ProcessInspector& inspector, std::int32_t pid,
                     const std::string& command) {
  // Only a name of exactly 15 bytes can have been cut, so others skip the argument lookup.
  if (command.size() != truncatedCommandLength) {
    return command;
  }
  const std::optional<std::string> argument = inspector.firstArgument(pid);
  if (!argument) {
    return command;
  }
  const std::string name = Path::lastComponent(*argument);
  // "systemd-resolve" with the argument "/usr/lib/systemd/systemd-resolved" becomes
  // "systemd-resolved". An argument that does not extend the short name is ignored, since a
  // program can be started with any first argument.
  if (name.size() <= command.size() || !name.starts_with(command)) {
    return command;
  }
  return name.substr(0, longNameLength);
}

}  // namespace

std::optional<TopProcess> makeTopProcess(const ProcessInspector& inspector,
                                         const TopProcessCandidate& candidate) {
  const std::int32_t pid = candidate.key.pid;
  std::optional<MonitoredProcessIdentity> identity = inspector.identity(pid);
  std::string name;
  if (identity) {
    // The pid may have been reused since the measurement. Comparing start times keeps the old
    // usage from being credited to a new process.
    if (identity->startSeconds != candidate.key.startSeconds ||
        identity->startMicroseconds != candidate.key.startMicroseconds ||
        !identity->isCurrent(inspector)) {
      return std::nullopt;
    }
    name = identity->ownerName;
  } else {
    // Without an identity the start time is read afresh for the same check, and the name falls
    // back to the measured command.
    const std::optional<ProcessStat> fresh = inspector.stat(pid);
    const std::optional<ProcessStartTime> start =
        fresh ? inspector.startTime(*fresh) : std::nullopt;
    if (!start || start->seconds != candidate.key.startSeconds ||
        start->microseconds != candidate.key.startMicroseconds) {
      return std::nullopt;
    }
    name = longName(inspector, pid, candidate.fallbackName);
  }
  // A running application's localized name, when not empty, replaces either name chosen above.
  if (const std::optional<RunningApplication> application = inspector.runningApplication(pid);
      application && !application->localizedName.empty()) {
    name = application->localizedName;
  }
  // This reference may point into identity, so it must be used before identity is moved into the
  // row.
  const std::string& origin = identity ? identity->executable : candidate.fallbackName;
  if (origin.find("com.apple.Virtua") != std::string::npos &&
      name.find("Docker") != std::string::npos) {
    name = "Docker";
  }
  return TopProcess(pid, std::move(name), candidate.usage, std::move(identity));
}

std::optional<std::vector<TopProcess>> orderAndMake(std::vector<TopProcessCandidate> candidates,
                                                    int limit, const ProcessInspector& inspector,
                                                    const std::function<bool()>& shouldContinue) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TopProcessCandidate& left, const TopProcessCandidate& right) {
                     // Highest usage first; equal usage is ordered by lower pid, so ties do not
                     // swap places between reads.
                     if (left.usage != right.usage) {
                       return left.usage > right.usage;
                     }
                     return left.key.pid < right.key.pid;
                   });
  std::vector<TopProcess> rows;
  for (const TopProcessCandidate& candidate : candidates) {
    // Counts finished rows, not candidates: with a limit of 5 and one rejected process, the sixth
    // candidate is tried too. A negative limit acts as zero.
    if (rows.size() >= static_cast<std::size_t>(std::max(limit, 0))) {
      break;
    }
    if (!shouldContinue()) {
      // Nothing means the work was stopped, unlike an empty list, which means no row was made.
      return std::nullopt;
    }
    if (std::optional<TopProcess> row = makeTopProcess(inspector, candidate)) {
      rows.push_back(std::move(*row));
    }
  }
  return rows;
}

}  // namespace corvane::TopProcessRows
