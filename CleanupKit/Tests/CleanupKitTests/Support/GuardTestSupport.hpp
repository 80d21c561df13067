// Helpers shared by the tests of the in-use guards: helper processes that hold files open or run
// under a borrowed name, and fake command-line programs written into a fixture.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/CleanupProbeSettings.hpp>
#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {

// A process the test started; it is killed and reaped when the object goes away.
class HelperProcess {
 public:
  // Starts `command` with exactly `environment` (PATH is added) in `folder`, its output thrown
  // away, and waits until `isReady` holds for its process id. Fails the test when it cannot.
  static std::optional<HelperProcess> start(const std::vector<std::string>& command,
                                            std::map<std::string, std::string> environment = {},
                                            const std::optional<std::string>& folder = {},
                                            const std::function<bool(pid_t)>& isReady = {}) {
    environment.emplace("PATH", "/usr/bin:/bin");
    const std::optional<std::map<std::string, std::string>> variables = environment;
    const UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    auto child = ChildProcess::spawn({command, variables, folder, null.get(), null.get(), true});
    if (!child) {
      ADD_FAILURE() << "cannot start " << command.front() << ": errno " << child.error();
      return std::nullopt;
    }
    HelperProcess helper(std::move(child).value());
    if (isReady && !testing::eventually([&] { return isReady(helper.pid()); })) {
      ADD_FAILURE() << command.front() << " never became ready";
      return std::nullopt;
    }
    return helper;
  }

  [[nodiscard]] pid_t pid() const { return child_.pid(); }

 private:
  explicit HelperProcess(ChildProcess child) : child_(std::move(child)) {}

  ChildProcess child_;
};

// What /proc says of a process: its file descriptor `fd` names `path`.
inline bool holdsOpen(pid_t pid, int fd, const std::string& path) {
  return FileSystem::destinationOfSymbolicLink("/proc/" + std::to_string(pid) + "/fd/" +
                                               std::to_string(fd)) == path;
}

// The process runs `path` (its exe link names it).
inline bool runsProgram(pid_t pid, const std::string& path) {
  return FileSystem::destinationOfSymbolicLink("/proc/" + std::to_string(pid) + "/exe") == path;
}

// A process holding `path` open on descriptor 3. The path travels in the environment, so the
// holder's command line names no tool folder.
inline std::optional<HelperProcess> holdOpen(const std::string& path) {
  return HelperProcess::start({"/bin/sh", "-c", "exec 3<\"$HOLD\"; exec sleep 30"},
                              {{"HOLD", path}}, std::nullopt,
                              [&](pid_t pid) { return holdsOpen(pid, 3, path); });
}

// A process that works in `folder` (its working folder) and does nothing else.
inline std::optional<HelperProcess> workIn(const std::string& folder) {
  return HelperProcess::start({"/bin/sleep", "30"}, {}, folder, [&](pid_t pid) {
    return FileSystem::destinationOfSymbolicLink("/proc/" + std::to_string(pid) + "/cwd") == folder;
  });
}

// A copy of sleep made at `program` (its folder created), running: the program is mapped from
// there.
inline std::optional<HelperProcess> runCopyOfSleep(const std::string& program) {
  std::filesystem::create_directories(std::filesystem::path(program).parent_path());
  std::filesystem::copy_file("/bin/sleep", program);
  return HelperProcess::start({program, "30"}, {}, std::nullopt,
                              [&](pid_t pid) { return runsProgram(pid, program); });
}

// Writes an executable shell script at `relative` in `root` and returns its path.
inline std::string writeScript(const testing::TemporaryDirectory& root, std::string_view relative,
                               const std::string& body) {
  return root.writeFile(relative, "#!/bin/sh\n" + body + "\n", 0755);
}

// The system's probe settings with time-outs so long that on a loaded machine only a probe's real
// answer decides, never its running out of time.
inline CleanupProbeSettings patientProbeSettings() {
  CleanupProbeSettings settings;
  settings.openFileListingTimeout = 60.0;
  settings.openFileProbeTimeout = 60.0;
  settings.processListingTimeout = 60.0;
  return settings;
}

// Patient probe settings whose lsof is `lsof` and nothing else.
inline CleanupProbeSettings settingsWithLsof(const std::string& lsof) {
  CleanupProbeSettings settings = patientProbeSettings();
  settings.lsofLocations = {lsof};
  return settings;
}

}  // namespace corvane
