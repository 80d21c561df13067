// Which snaps snapd has, read from its own folders (no snap command runs): every revision is a
// file /var/lib/snapd/snaps/<name>_<revision>.snap, mounted at /snap/<name>/<revision>, and
// /snap/<name>/current points at the revision in use. A snap installed with "snap try" has a
// link to the folder it runs from in place of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct SnapRevision {
  // "1234", or "x1" for a snap installed from a local file.
  std::string revision;
  // The revision's .snap file; for a tried snap, the link to its folder.
  std::string file;

  bool operator==(const SnapRevision&) const = default;
};

struct InstalledSnap {
  // The instance name the snap command takes: the snap's name, or "<name>_<key>" for a second
  // instance of one snap.
  std::string name;
  // Every revision snapd keeps, in file name order.
  std::vector<SnapRevision> revisions;
  // The revision /snap/<name>/current points at; nothing when it is not mounted.
  std::optional<std::string> currentRevision;
  // The folder its revisions are mounted in: /snap/<name>.
  std::string mountFolder;

  bool operator==(const InstalledSnap&) const = default;

  // The mounted files of the current revision: mountFolder/current; empty when not mounted.
  [[nodiscard]] std::string currentFolder() const;
};

struct SnapInstallations {
  // snapd's folders under a system root.
  struct Folders {
    std::string snaps;                // /var/lib/snapd/snaps
    std::string mounts;               // /snap
    std::string desktopApplications;  // /var/lib/snapd/desktop/applications
  };

  Folders folders;
  // By name.
  std::vector<InstalledSnap> snaps;
  // Names mounted under /snap (a "current" link or a revision folder there) that have no revision
  // file: snapd may hold them all the same. In name order.
  std::vector<std::string> mountedWithoutFile;
  // False when the snaps or the mounts folder exists but could not be read: a name missing from
  // `snaps` may then still be installed.
  bool isComplete = true;

  // snapd's folders under the context's system root.
  [[nodiscard]] static Folders foldersFor(const PlatformContext& context);
  [[nodiscard]] static SnapInstallations read(const PlatformContext& context);
  [[nodiscard]] static SnapInstallations read(Folders folders);

  [[nodiscard]] const InstalledSnap* find(std::string_view name) const;
  // snapd has `name` (a revision file, or a mount folder), or a folder could not be read (so it
  // might).
  [[nodiscard]] bool mayHold(std::string_view name) const;

  // A snap instance name: a name of lower-case ASCII letters, digits and "-" (at most 40, with a
  // letter, not beginning or ending with "-", no "--"), optionally "_" and a key of at most 10
  // lower-case letters and digits.
  [[nodiscard]] static bool isValidInstanceName(std::string_view name);
  // The "version:" of a snap.yaml text, without quotes; nothing when it has none.
  [[nodiscard]] static std::optional<std::string> versionInManifest(std::string_view manifest);
};

}  // namespace corvane
