// One moment's view of what runs, for the in-use guards: is an AI tool running, is a browser
// running. Its sources (the running applications, the command-line listing and the executable
// listing) are read lazily, at most once each, and every answer is remembered, so a scan or a
// guard question that asks about many tools pays for one listing. Shared between threads; all
// state sits behind one lock, which is not held while a listing runs. A caller that knows it will
// ask may start the command-line listing early, so it runs beside the caller's own work.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Guards/AIToolCleanupActivity.hpp>
#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <CleanupKit/Guards/CleanupProbeSettings.hpp>
#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <PlatformKit/ProcessRunResult.hpp>

namespace corvane {

class CleanupProcessSnapshot {
 public:
  // The running applications, each with its optional bundle identifier and executable path.
  using RunningApplicationsProvider = std::function<std::vector<BrowserProcessIdentity>()>;
  // Runs one process listing (the command with its arguments); nothing when it could not start.
  using RunPS = std::function<std::optional<ProcessRunResult>(const std::vector<std::string>&)>;
  // The executable path of every running process that can be read; nothing when the process
  // table cannot be read at all.
  using ExecutableListing = std::function<std::optional<std::vector<std::string>>()>;

  // The Flatpak and Snap applications that run (SandboxedAppActivity); nothing when the process
  // table cannot be read.
  using SandboxedApplications = std::function<std::optional<std::set<SandboxedApp>>()>;

  struct Sources {
    RunningApplicationsProvider runningApplications;
    RunPS runPS;
    ExecutableListing executablePaths;
    SandboxedApplications sandboxedApplications;
    // The process lister that `runPS` is asked to run for full command lines.
    std::string psPath = "/bin/ps";

    // The machine's sources: the running applications are the processes of the current user
    // under `settings.procRoot`, a program inside an "X.app" bundle carrying that bundle's
    // identifier; `runPS` runs through the process runner with a 2 s time-out, caps of 8 MiB and
    // 1 MiB and `settings.cancellation`; executable paths come from each process's "exe" link,
    // the sandboxed applications from each one's control groups.
    [[nodiscard]] static Sources system(const CleanupProbeSettings& settings = {});
  };

  // Nothing is read at creation.
  explicit CleanupProcessSnapshot(Sources sources = Sources::system());
  CleanupProcessSnapshot(const CleanupProcessSnapshot&) = delete;
  CleanupProcessSnapshot& operator=(const CleanupProcessSnapshot&) = delete;
  // Waits for a listing started early.
  ~CleanupProcessSnapshot();

  // Runs the command-line listing on a thread of its own unless it ran or runs already; the
  // first question that needs it waits for that run instead of starting one. Answers are the
  // same as without it.
  void startCommandLineListing();

  // `inUse` when a running application or a command line matches the tool
  // (`AIToolCleanupGuard::matches`); `unknown` when no application matched and the command-line
  // listing was unusable (it failed, timed out, was cancelled, overflowed, exited non-zero,
  // printed nothing or wrote anything to standard error); else `idle`. Remembered per tool.
  [[nodiscard]] AIToolCleanupActivity aiToolActivity(AITool tool);

  // The same for a browser (`BrowserProcessRecognition::isBrowserProcess`), over the running
  // applications and then the executable listing; an empty executable listing counts as
  // unusable. Remembered per brand.
  [[nodiscard]] BrowserCleanupActivity browserActivity(BrowserBrand brand);

  // Whether a process of the Flatpak or Snap application runs; nothing when that cannot be told.
  // The applications are read once, on the first question.
  [[nodiscard]] std::optional<bool> sandboxedApplicationRuns(const SandboxedApp& app);

 private:
  using Lines = std::optional<std::vector<std::string>>;

  const std::vector<BrowserProcessIdentity>& runningApplications();
  Lines commandLines();
  Lines runCommandLineListing() const;
  Lines executableLines();

  std::mutex lock_;
  Sources sources_;
  std::optional<std::vector<BrowserProcessIdentity>> cachedApps_;
  bool didCaptureCommandLines_ = false;
  Lines cachedCommandLines_;
  bool didCaptureExecutableLines_ = false;
  Lines cachedExecutableLines_;
  std::map<AITool, AIToolCleanupActivity> aiActivityMemo_;
  std::map<BrowserBrand, BrowserCleanupActivity> browserActivityMemo_;
  bool didCaptureSandboxedApplications_ = false;
  std::optional<std::set<SandboxedApp>> cachedSandboxedApplications_;
  // Last, so an early listing ends before the sources it reads go.
  std::shared_future<Lines> earlyCommandLines_;
};

}  // namespace corvane
