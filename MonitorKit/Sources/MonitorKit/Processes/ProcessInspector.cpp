/*
 * Builds facts about processes from /proc: stat records give start and processor times, the exe
 * link gives the program, and together they form an identity. A pid can change hands between two
 * reads, so runIdentity reads the stat record before and after the link and compares the start
 * ticks. Application fields are added afterwards, from the program path alone. Listing the pids
 * also prunes the descriptor and run caches, so a sampling loop does well to list before it reads.
 */
#include <unistd.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Processes/ProcessOwnerRegistry.hpp>
#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcFs.hpp>

namespace corvane {
namespace {

constexpr std::string_view bundleSuffix = ".app";
constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;

std::uint64_t machineTicksPerSecond() {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  // sysconf gives -1 on failure. The fallback of 100 is the usual Linux value and keeps the later
  // divisions away from zero.
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

std::optional<std::uint64_t> parseBootTime(std::string_view statText) {
  std::optional<std::uint64_t> bootTime;
  KernelText::forEachLine(statText, [&](std::string_view line) {
    // "btime 1700000000" gives 1700000000, the prefix with its blank being six characters long.
    // Once a value is held, later lines are passed over.
    if (!bootTime && line.starts_with("btime ")) {
      bootTime = KernelText::unsignedNumber(KernelText::trimmed(line.substr(6)));
    }
  });
  return bootTime;
}

// The application fields for a program inside an application bundle: the outermost "X.app".
bool fillFromBundle(MonitoredProcessIdentity& identity) {
  std::string path;
  // Walks down from the root and stops at the first match: /opt/A.app/Contents/B.app/b gets the
  // path /opt/A.app and the owner name "A".
  for (const std::string& component : Path::components(identity.executable)) {
    path = path.empty() ? component : Path::appendingComponent(path, component);
    if (!component.ends_with(bundleSuffix)) {
      continue;
    }
    identity.appPath = path;
    // A bundle without a readable info dictionary still counts. It keeps its path and name, has no
    // identifier, and the desktop entries are not consulted.
    if (const auto info = BundleInfo::infoDictionary(path)) {
      identity.bundleID = BundleInfo::text(*info, "CFBundleIdentifier");
    }
    // A folder called just ".app" keeps its full name, since cutting the suffix would leave the
    // owner name empty.
    identity.ownerName = component.size() > bundleSuffix.size()
                             ? component.substr(0, component.size() - bundleSuffix.size())
                             : component;
    return true;
  }
  return false;
}

}  // namespace

// files_ is built from the member roots_, which is declared before it, because the parameter has
// already been moved from. A tick rate of zero or less is replaced by the machine's, so
// ticksPerSecond_ is above zero wherever it divides.
ProcessInspector::ProcessInspector(SystemRoots roots,
                                   std::shared_ptr<const RunningApplications> applications,
                                   long ticksPerSecond)
    : roots_(std::move(roots)),
      applications_(std::move(applications)),
      ticksPerSecond_(ticksPerSecond > 0 ? static_cast<std::uint64_t>(ticksPerSecond)
                                         : machineTicksPerSecond()),
      files_(roots_.proc),
      programPaths_(&FileSystem::resolvingSymlinks) {}

std::vector<std::int32_t> ProcessInspector::listAllPIDs() const {
  std::vector<std::int32_t> pids =
      ProcFs::processIdentifiers(roots_.proc).valueOr(std::vector<std::int32_t>{});
  // An empty list stands for a listing that failed. Pruning with it would throw away every kept
  // descriptor and cached run because of one bad read.
  if (!pids.empty()) {
    files_.keepOnly(pids);
    runs_.keepOnly(pids);
  }
  return pids;
}

std::optional<ProcessStat> ProcessInspector::stat(std::int32_t pid) const {
  const std::optional<std::string> text = files_.read(pid, ProcessFile::stat);
  if (!text) {
    return std::nullopt;
  }
  std::optional<ProcessStat> parsed = parseProcessStat(*text);
  // The record names its own process, so one that carries another pid is treated as unreadable.
  if (!parsed || parsed->pid != pid) {
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::uint64_t> ProcessInspector::bootTime() const {
  std::lock_guard lock(bootTimeLock_);
  // Only a success is kept: after a failed read or a missing line the next call tries again. The
  // file is read under the lock, so threads that arrive together settle on one value.
  if (!bootTime_) {
    if (const auto text = KernelFiles::text(roots_.procPath("stat"))) {
      bootTime_ = parseBootTime(*text);
    }
  }
  return bootTime_;
}

std::optional<ProcessStartTime> ProcessInspector::startTime(const ProcessStat& stat) const {
  const std::optional<std::uint64_t> boot = bootTime();
  if (!boot) {
    return std::nullopt;
  }
  const std::uint64_t wholeSeconds = stat.startTicks / ticksPerSecond_;
  const std::uint64_t remainder = stat.startTicks % ticksPerSecond_;
  // At 100 ticks per second, 12345 ticks are 123 whole seconds with 45 ticks over, giving the boot
  // time plus 123 seconds and 450000 microseconds.
  return ProcessStartTime{*boot + wholeSeconds, remainder * 1'000'000 / ticksPerSecond_};
}

std::uint64_t ProcessInspector::processorTime(const ProcessStat& stat) const {
  const std::uint64_t ticks = stat.userTicks + stat.systemTicks;
  // Whole seconds and the remainder are scaled apart, because ticks times a billion would overflow
  // 64 bits beyond about 18 billion ticks. At 100 ticks per second, 250 ticks give 2 seconds plus
  // 50 ticks, so 2500000000 nanoseconds.
  return ticks / ticksPerSecond_ * nanosecondsPerSecond +
         ticks % ticksPerSecond_ * nanosecondsPerSecond / ticksPerSecond_;
}

std::optional<std::uint64_t> ProcessInspector::memoryFootprint(std::int32_t pid) const {
  const std::optional<std::string> text = files_.read(pid, ProcessFile::status);
  return text ? parseMemoryFootprint(*text) : std::nullopt;
}

std::optional<ProcessIOCounters> ProcessInspector::ioCounters(std::int32_t pid) const {
  const std::optional<std::string> text = files_.read(pid, ProcessFile::io);
  return text ? parseProcessIO(*text) : std::nullopt;
}

std::optional<std::string> ProcessInspector::firstArgument(std::int32_t pid) const {
  const auto text = KernelFiles::text(roots_.procPath(std::to_string(pid) + "/cmdline"));
  if (!text) {
    return std::nullopt;
  }
  // Arguments are separated by zero bytes. Without one, find returns npos and the whole text is
  // taken.
  std::string argument = text->substr(0, text->find('\0'));
  if (argument.empty()) {
    return std::nullopt;
  }
  return argument;
}

std::optional<std::string> ProcessInspector::executablePath(std::int32_t pid) const {
  const std::optional<std::string> link = ProcFs::executableLink(roots_.proc, pid);
  if (!link || link->front() != '/') {
    return std::nullopt;
  }
  return programPaths_.resolved(*link);
}

std::optional<MonitoredProcessIdentity> ProcessInspector::identity(std::int32_t pid) const {
  std::optional<MonitoredProcessIdentity> identity = runIdentity(pid);
  if (identity) {
    completeIdentity(*identity);
  }
  return identity;
}

std::optional<MonitoredProcessIdentity> ProcessInspector::runIdentity(std::int32_t pid) const {
  const std::optional<ProcessStat> before = stat(pid);
  // A kernel thread has no program link to read.
  const std::optional<ProcessStartTime> start =
      before && !before->kernelThread ? startTime(*before) : std::nullopt;
  if (!start) {
    return std::nullopt;
  }
  std::optional<std::string> executable = executablePath(pid);
  // The program must belong to the run whose start time was read, not to a successor.
  const std::optional<ProcessStat> after = executable ? stat(pid) : std::nullopt;
  // An unreadable program ends here too, since the second stat read is then skipped. An exec keeps
  // both the pid and the start ticks, so it passes this test and shows only as a different
  // executable.
  if (!after || after->startTicks != before->startTicks) {
    return std::nullopt;
  }
  MonitoredProcessIdentity identity;
  identity.pid = pid;
  identity.startSeconds = start->seconds;
  identity.startMicroseconds = start->microseconds;
  identity.executable = std::move(*executable);
  return identity;
}

std::optional<MonitoredProcessIdentity> ProcessInspector::listedRunIdentity(
    std::int32_t pid) const {
  const std::optional<ProcessStat> record = stat(pid);
  if (!record || record->kernelThread) {
    return std::nullopt;
  }
  const std::optional<ProcessStartTime> start = startTime(*record);
  if (!start) {
    return std::nullopt;
  }
  // The lookup uses the record just read, so a cached program is joined to a start time from this
  // pass. A miss takes the full route through runIdentity.
  if (std::optional<std::string> program = runs_.program(*record)) {
    MonitoredProcessIdentity identity;
    identity.pid = pid;
    identity.startSeconds = start->seconds;
    identity.startMicroseconds = start->microseconds;
    identity.executable = std::move(*program);
    return identity;
  }
  std::optional<MonitoredProcessIdentity> identity = runIdentity(pid);
  // An exec between the two reads stores the new program under the old command name, which the
  // next pass no longer finds: it reads afresh.
  if (identity && identity->startSeconds == start->seconds &&
      identity->startMicroseconds == start->microseconds) {
    // Stored only when both reads saw the same start time. Otherwise a successor's program would
    // be filed under the earlier run, though the successor's identity is still returned.
    runs_.store(*record, identity->executable);
  }
  return identity;
}

void ProcessInspector::completeIdentity(MonitoredProcessIdentity& identity) const {
  // A bundle takes precedence over a desktop entry, and an entry over the owner registry. The
  // first match settles the fields.
  if (fillFromBundle(identity)) {
    return;
  }
  if (std::optional<DesktopEntry> entry =
          applications_->desktopEntries().entryForExecutable(identity.executable)) {
    // Resolved, as the application's path is when a quit request compares them.
    identity.appPath = FileSystem::resolvingSymlinks(entry->path);
    identity.bundleID = std::move(entry->id);
    identity.ownerName = std::move(entry->name);
    return;
  }
  // appPath and bundleID are not set on this path. A quit request for such an identity is refused,
  // because its bundleID has to equal the running application's.
  identity.ownerName = ProcessOwnerRegistry::owner(identity.executable)
                           .value_or(Path::lastComponent(identity.executable));
}

std::optional<RunningApplication> ProcessInspector::runningApplication(std::int32_t pid) const {
  return applications_->application(pid);
}

const ProcessInspector& ProcessInspector::shared() {
  return *sharedPointer();
}

std::shared_ptr<const ProcessInspector> ProcessInspector::sharedPointer() {
  // A local static is initialised once even when threads race to the first call. It holds a
  // reference until static destruction, so the reference handed out by shared() outlives the
  // temporary pointer it is taken from.
  static const std::shared_ptr<const ProcessInspector> inspector =
      std::make_shared<const ProcessInspector>(SystemRoots::machine(),
                                               RunningApplications::shared());
  return inspector;
}

}  // namespace corvane
