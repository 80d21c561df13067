// The Trash a move lands in, as the helper finds it by descriptors: the caller's home Trash, or
// for a bundle on another volume that volume's Trash of the caller. Never the caller's
// XDG_DATA_HOME, which a root process must not trust.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <PlatformKit/FreedesktopTrash.hpp>
#include <UninstallHelperCore/DirectoryHandle.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallFileIdentity.hpp>

namespace corvane::Detail {

struct DestinationTrash {
  TrashDirectory directory;  // what the info files are written for
  DirectoryHandle files;
  DirectoryHandle info;
  UninstallFileIdentity filesIdentity;
  UninstallFileIdentity infoIdentity;

  [[nodiscard]] std::string filesPath() const { return directory.filesFolder(); }
  [[nodiscard]] std::string infoPath() const { return directory.infoFolder(); }

  // `files` and `info` still belong to `user` and neither group nor others may write to them
  // ("helper_directory_unsafe").
  [[nodiscard]] CoreStatus requirePrivateTo(std::uint32_t user) const;
  // The paths of `files` and `info`, walked afresh, still lead to the folders opened
  // ("helper_directory_binding_changed").
  [[nodiscard]] CoreStatus requireBound() const;
};

// The home Trash of `user` below the open home folder at `homePath`:
// ".local/share/Trash/files" and ".../info", walked without links. Nothing is created: a
// missing folder is "helper_open_failed" with ENOENT.
[[nodiscard]] CoreExpected<DestinationTrash> openHomeTrash(const DirectoryHandle& home,
                                                           std::string_view homePath,
                                                           std::uint32_t user);

// The Trash of `owner` on the volume `device` that holds the folder at `folderPath`, under the
// highest folder above it on that device (which must be root's and writable by nobody else):
// TOP/.Trash/UID when TOP/.Trash is a root-owned sticky folder (not a link) and UID's folder in
// it is, or can be made, private to the user; else TOP/.Trash-UID. Missing folders, `files` and
// `info` included, are made 0700 and handed to `owner` ("helper_trash_create_failed").
[[nodiscard]] CoreExpected<DestinationTrash> openVolumeTrash(std::string_view folderPath,
                                                             std::int64_t device, FileOwner owner);

}  // namespace corvane::Detail
