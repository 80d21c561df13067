/*
 * Tells, path by path, whether a running program uses what is about to be moved, answering with a
 * refusal text or nothing. The closure built by `live` first looks for a sandboxed application
 * owning the path; if there is one, it alone decides. Otherwise the resolved path must lie
 * strictly inside a temporary folder, and the process holdings decide. Each of the two questions
 * has its own timed reading, taken when first needed and shared by copies of the closure. A
 * reading that fails gives a refusal, not a pass.
 */
#include <algorithm>
#include <memory>
#include <mutex>

#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <CleanupKit/Guards/SandboxedAppActivity.hpp>
#include <CleanupKit/Guards/TemporaryEntryGuard.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::LiveOccupancy {
namespace {

// One reading, taken again once it is older than its lifetime. Its age counts from the moment
// the reading began, so nothing a program did while it ran is taken as seen.
template <typename Reading>
class RecentReading {
 public:
  RecentReading(std::shared_ptr<const Clock> clock, Clock::Duration lifetime)
      : clock_(std::move(clock)), lifetime_(lifetime) {}

  // The lock stays held during `read`, so threads asking together wait for one reading instead of
  // each taking their own. The shared pointer keeps a caller's reading alive after a newer one
  // replaces it.
  std::shared_ptr<const Reading> get(const std::function<Reading()>& read) {
    const std::lock_guard guard(lock_);
    const Clock::Instant now = clock_->monotonicNow();
    // With a lifetime of 1000 ms, a reading begun at 5000 still answers at 5999 and is replaced at
    // 6000. A zero lifetime makes the test true on every call.
    if (!reading_ || now - takenAt_ >= lifetime_) {
      reading_ = std::make_shared<const Reading>(read());
      takenAt_ = now;
    }
    return reading_;
  }

 private:
  std::mutex lock_;
  std::shared_ptr<const Clock> clock_;
  Clock::Duration lifetime_;
  std::shared_ptr<const Reading> reading_;
  Clock::Instant takenAt_{};
};

struct Readings {
  Readings(const std::shared_ptr<const Clock>& clock, Clock::Duration lifetime)
      : applications(clock, lifetime), holdings(clock, lifetime) {}

  RecentReading<std::optional<std::set<SandboxedApp>>> applications;
  RecentReading<std::optional<ProcessHoldings>> holdings;
};

// The temporary folders as the kernel names paths in them.
std::vector<std::string> resolvedFolders(const PlatformContext& context) {
  std::vector<std::string> folders = TemporaryEntryGuard::folders(context);
  for (std::string& folder : folders) {
    folder = PathGate::normalize(folder);
  }
  return folders;
}

}  // namespace

Check live(PlatformContext context, std::string procRoot, Clock::Duration lifetime) {
  const std::shared_ptr<const Clock> clock =
      context.clock ? context.clock : std::make_shared<const SystemClock>();
  return [context = std::move(context), procRoot = std::move(procRoot),
          readings = std::make_shared<Readings>(clock, lifetime)](
             const std::string& path) -> std::optional<std::string> {
    if (const std::optional<SandboxedApp> app =
            SandboxedAppFolders::owner(path, context.homeDirectory)) {
      const auto running =
          readings->applications.get([&] { return SandboxedAppActivity::running(procRoot); });
      if (!*running) {
        return std::string(applicationUnknown);
      }
      return (*running)->contains(*app) ? std::optional(std::string(applicationRunning))
                                        : std::nullopt;
    }
    // The entry itself, not what it may link to.
    const std::string resolved = Path::appendingComponent(
        PathGate::normalize(Path::deletingLastComponent(path)), Path::lastComponent(path));
    const std::vector<std::string> folders = resolvedFolders(context);
    if (std::none_of(folders.begin(), folders.end(), [&](const std::string& folder) {
          return Path::isStrictlyUnder(resolved, folder);
        })) {
      return std::nullopt;
    }
    // The reading covers all the temporary folders, not just this path, so it can answer for the
    // next entries too.
    const auto holdings =
        readings->holdings.get([&] { return ProcessHoldings::read(procRoot, folders); });
    if (!*holdings) {
      return std::string(temporaryEntryUnknown);
    }
    if ((*holdings)->holdsAnythingIn(resolved)) {
      return std::string(temporaryEntryHeld);
    }
    return std::nullopt;
  };
}

}  // namespace corvane::LiveOccupancy
