// Where an installed application comes from, which decides what removing it means: a bundle or
// a file in the user's home goes to the Trash, a Debian package to the package manager, a Flatpak
// or a Snap to its own command, a folder under /opt that no package owns to the privileged helper.
#pragma once

#include <string>

#include <PlatformKit/FlatpakInstallations.hpp>

namespace corvane {

enum class AppSourceKind {
  bundle,         // an ".app" bundle of the application folders
  debianPackage,  // a desktop entry a Debian package installed
  flatpak,        // a Flatpak of the user's or the system's installation
  snap,           // a snap of snapd
  appImage,       // an AppImage file in the user's folders
  homeInstall,    // installed into the home by hand: the program's folder or file, or a launcher
  systemFolder,   // a direct child of /opt that no package owns
  unmanaged,      // a system application outside any package and outside /opt: not removable
};

struct AppSource {
  AppSourceKind kind = AppSourceKind::bundle;
  // debianPackage: the package name; flatpak: the ref ("app/<id>/<arch>/<branch>"); snap: the
  // instance name; empty otherwise.
  std::string reference;
  // flatpak: the application id and its installation.
  std::string flatpakId;
  FlatpakScope flatpakScope = FlatpakScope::user;
  // The desktop entry that lists the application; empty for bundles and unlisted AppImages.
  std::string desktopEntryPath;

  bool operator==(const AppSource&) const = default;

  // Its removal runs a package manager or command instead of moving the application itself.
  [[nodiscard]] bool isManaged() const {
    return kind == AppSourceKind::debianPackage || kind == AppSourceKind::flatpak ||
           kind == AppSourceKind::snap;
  }
};

}  // namespace corvane
