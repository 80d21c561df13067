// Quitting the application before its bundle moves: the processes of this user whose program
// lies inside the bundle, each held by a pidfd from the moment it matched.
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <unistd.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/ProcessDescriptor.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The process runs as this user a program inside the bundle, or the application's program file
// itself (`prefix` ends in "/").
bool runsFromBundle(std::string_view procRoot, std::int32_t pid, const std::string& prefix) {
  const std::optional<uid_t> owner = ProcFs::owner(procRoot, pid);
  if (!owner || *owner != ::getuid()) {
    return false;
  }
  const std::optional<std::string> executable = ProcFs::executablePath(procRoot, pid);
  if (!executable) {
    return false;
  }
  // An AppImage or a single program file runs as itself.
  const std::string normalized = PathGate::normalize(*executable);
  return normalized.starts_with(prefix) || normalized + "/" == prefix;
}

// The matching processes, each pinned before it is checked again, so the pid checked is the
// process held.
std::vector<UniqueFd> matchingProcesses(std::string_view procRoot, const std::string& prefix) {
  std::vector<UniqueFd> matches;
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  if (!pids) {
    return matches;
  }
  for (const std::int32_t pid : *pids) {
    if (pid == ::getpid() || !runsFromBundle(procRoot, pid, prefix)) {
      continue;
    }
    UniqueFd process = ProcessDescriptor::open(pid);
    if (process && runsFromBundle(procRoot, pid, prefix)) {
      matches.push_back(std::move(process));
    }
  }
  return matches;
}

bool allEnded(const std::vector<UniqueFd>& processes) {
  for (const UniqueFd& process : processes) {
    if (!ProcessDescriptor::hasEnded(process)) {
      return false;
    }
  }
  return true;
}

void signalRunning(const std::vector<UniqueFd>& processes, int signalNumber) {
  for (const UniqueFd& process : processes) {
    if (!ProcessDescriptor::hasEnded(process)) {
      (void)ProcessDescriptor::signal(process, signalNumber);
    }
  }
}

// Waits `duration`, less when the run is cancelled.
void pause(Clock::Duration duration, const CancellationToken& cancellation) {
  std::mutex lock;
  std::condition_variable_any woken;
  std::unique_lock guard(lock);
  woken.wait_for(guard, cancellation, duration, [] { return false; });
}

}  // namespace

UninstallExecutor::QuitOutcome UninstallExecutor::quitIfRunning(
    const std::string& appPath, bool force, const CancellationToken& cancellation) const {
  const std::string prefix = PathGate::normalize(appPath) + "/";
  const std::vector<UniqueFd> processes = matchingProcesses(configuration_.procRoot, prefix);
  if (processes.empty()) {
    return QuitOutcome::notRunning;
  }
  signalRunning(processes, force ? SIGKILL : SIGTERM);
  const Clock& clock = *configuration_.context.clock;
  const Clock::Instant deadline = clock.monotonicNow() + (force ? 2s : 5s);
  while (clock.monotonicNow() < deadline) {
    if (allEnded(processes)) {
      return QuitOutcome::terminated;
    }
    if (cancellation.stop_requested()) {
      return QuitOutcome::stillRunning;
    }
    pause(100ms, cancellation);
  }
  if (force) {
    signalRunning(processes, SIGKILL);
    pause(300ms, cancellation);
  }
  return allEnded(processes) ? QuitOutcome::terminated : QuitOutcome::stillRunning;
}

}  // namespace corvane
