// Fixture pieces of a Linux desktop's installed applications under an AppFixture's system root
// and home: a Debian package built with dpkg-deb and installed with dpkg into the system root's
// own database, Flatpak deployments with their exported entries, snaps with their revision
// files, AppImage files with the real magic bytes, and desktop entries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupTestSupport/AppFixture.hpp>

namespace corvane::testing {

struct DebianPackageSpec {
  std::string name;
  std::string version = "1.0-1";
  std::string priority = "optional";
  std::uint64_t installedSizeKiB = 12;
  bool essential = false;
  // Files by their installed path ("/usr/share/applications/x.desktop") and content.
  std::map<std::string, std::string> files;
};

class LinuxAppFixture {
 public:
  explicit LinuxAppFixture(const AppFixture& machine) : machine_(machine) {}

  // The system root's path for an absolute machine path.
  [[nodiscard]] std::string system(std::string_view path) const;

  // Builds `spec` with dpkg-deb and installs it with dpkg into the system root; fails the test
  // when either tool fails.
  void installPackage(const DebianPackageSpec& spec) const;
  // Removes the package `name` with dpkg from the system root.
  void removePackage(const std::string& name) const;

  // A desktop entry of type Application named `name` that runs `exec`, with `extra` lines.
  [[nodiscard]] static std::string entry(std::string_view name, std::string_view exec,
                                         std::string_view extra = {});

  // app/<id>/<arch>/stable/active -> a deployment holding `bytes` of files and, with a version,
  // an AppStream file; its entry exported into the installation's exports; answers the
  // deployment folder.
  std::string deployFlatpak(const std::string& installation, const std::string& id, off_t bytes,
                            std::string_view version = {}) const;

  // snapd's revision file of `bytes` for `name`, mounted as current with a snap.yaml, and its
  // desktop entry <name>_<name>.desktop.
  void installSnap(const std::string& name, const std::string& revision, off_t bytes,
                   std::string_view version) const;

  // An executable ELF file with the AppImage type-2 magic, padded to `bytes`.
  static void writeAppImage(const std::string& path, off_t bytes);

 private:
  const AppFixture& machine_;
};

}  // namespace corvane::testing
