// The running applications of the user, as a desktop sees them: a process of this user whose
// program is the executable of an application bundle ("Foo.app/Contents/MacOS/Foo") or the program
// of a desktop entry. Other processes (command-line programs, daemons, other users' processes)
// are not applications. Looked up by process id from /proc, so tests use fixture trees.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/DesktopEntryIndex.hpp>

namespace corvane {

struct RunningApplication {
  enum class ActivationPolicy {
    // An ordinary application that menus and docks show.
    regular,
    // A menu-bar agent (LSUIElement) or a desktop entry hidden from menus (NoDisplay, Hidden).
    accessory,
    // A background-only bundle (LSBackgroundOnly).
    prohibited,
  };

  std::int32_t processIdentifier = 0;
  // The bundle's CFBundleIdentifier, or the desktop file id of the entry.
  std::optional<std::string> bundleIdentifier;
  // The "X.app" folder, or the desktop entry file.
  std::optional<std::string> bundlePath;
  // The program the process runs, links resolved.
  std::optional<std::string> executablePath;
  // CFBundleDisplayName, else CFBundleName, else the bundle's folder name without ".app"; for a
  // desktop entry its Name in the user's language.
  std::string localizedName;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  // A desktop entry's Icon (a theme icon name or an absolute file); nothing for a bundle.
  std::optional<std::string> icon;

  bool operator==(const RunningApplication&) const = default;
};

class RunningApplications {
 public:
  // `procRoot`: where /proc is; `entries`: the desktop entries; `user`: whose applications count;
  // `languages`: the user's languages for desktop entry names, most preferred first.
  RunningApplications(std::string procRoot, std::shared_ptr<const DesktopEntryIndex> entries,
                      uid_t user, std::vector<std::string> languages);

  // The application that process `pid` is; nothing when the process is gone, is not this user's
  // (real and effective user both), or runs no application's program. The executable lies
  // directly in an "X.app/Contents/MacOS" folder for a bundle (the innermost such bundle). Any
  // thread.
  [[nodiscard]] std::optional<RunningApplication> application(std::int32_t pid) const;

  [[nodiscard]] const DesktopEntryIndex& desktopEntries() const { return *entries_; }
  [[nodiscard]] uid_t user() const { return user_; }

  // This machine's /proc, the shared desktop entry index, this process's real user and the
  // user's languages; created on first use.
  [[nodiscard]] static const std::shared_ptr<const RunningApplications>& shared();

 private:
  const std::string procRoot_;
  const std::shared_ptr<const DesktopEntryIndex> entries_;
  const uid_t user_;
  const std::vector<std::string> languages_;
};

// The bundle that contains `executable` as one of its programs: the "X.app" two folders above
// `executable` when its folder is "X.app/Contents/MacOS"; nothing otherwise.
[[nodiscard]] std::optional<std::string> bundleOfExecutable(const std::string& executable);

}  // namespace corvane
