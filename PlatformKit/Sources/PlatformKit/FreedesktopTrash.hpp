// Where the freedesktop Trash lives: the home Trash in the data folder for the home's volume, and
// the per-volume Trash folders at the top of every other volume. Each Trash folder holds the items
// in `files/` and one `info/NAME.trashinfo` per item, so desktop Trash clients can list and
// restore what was moved there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane {

// One Trash folder, such as ~/.local/share/Trash or /media/disk/.Trash-1000.
struct TrashDirectory {
  std::string root;
  // The top folder of the volume for a per-volume Trash, whose info files name the original
  // location relative to it; absent for the home Trash, whose info files hold absolute paths.
  std::optional<std::string> topDirectory;

  [[nodiscard]] std::string filesFolder() const;
  [[nodiscard]] std::string infoFolder() const;

  friend bool operator==(const TrashDirectory&, const TrashDirectory&) = default;
};

// The user a Trash folder or info file is handed to when a process of another user (the
// privileged helper) makes it on that user's behalf.
struct FileOwner {
  uid_t user = 0;
  gid_t group = 0;
};

namespace FreedesktopTrash {

// The home Trash of the context's user: the folder around `context.userTrashFolder()`. Nothing
// is created.
[[nodiscard]] TrashDirectory homeTrash(const PlatformContext& context);

// The Trash folder whose `files/` folder is `filesFolder`, recognised by its layout alone:
// ".../Trash/files" (a home Trash), "TOP/.Trash-UID/files" and "TOP/.Trash/UID/files" (per-volume
// Trash folders of TOP). Nothing for any other folder.
[[nodiscard]] std::optional<TrashDirectory> forFilesFolder(std::string_view filesFolder);

// The top folder of the volume that holds the existing `path`: the highest folder above it on
// the same device (a mount point, or "/").
[[nodiscard]] Result<std::string> topDirectory(std::string_view path);

// The Trash folder of `uid` on the volume whose top folder is `topDirectory`, created with its
// `files/` and `info/` folders when missing: TOP/.Trash/UID when TOP/.Trash is a real folder (not
// a link) with the sticky bit and UID's folder in it is, or can be made, private to `uid`; else
// TOP/.Trash-UID. Whether TOP/.Trash-UID is private to `uid` is for the caller to check before
// moving anything into it, since on a volume open to everyone another user may have made it.
[[nodiscard]] Result<TrashDirectory> volumeTrash(std::string_view topDirectory,
                                                 uid_t uid = ::getuid());

// Opens the folder `name` in `parent`, creating it with mode 0700 when missing. A link or a
// non-folder in its place fails (ELOOP, ENOTDIR): Trash folders are never reached through links.
// A folder created now is handed to `owner`, when given, before anything is put into it ("fchown"
// fails the call and leaves the folder to its creator).
[[nodiscard]] Result<UniqueFd> openOrCreateFolder(int parent, std::string_view name,
                                                  std::optional<FileOwner> owner = std::nullopt);

// Both `files/` and `info/` exist in the Trash folder open as `root` (created when missing).
[[nodiscard]] Status createContentFolders(int root);

// The status describes a folder that belongs to `uid` and that neither its group nor others may
// write to, as a Trash folder must.
[[nodiscard]] bool isPrivateFolder(const struct stat& status, uid_t uid = ::getuid());

// The Trash folder and its `files/` are real folders, not links, private to `uid`: only such a
// Trash is listed or has items removed from it for good.
[[nodiscard]] bool hasPrivateFolders(const TrashDirectory& trash, uid_t uid = ::getuid());

}  // namespace FreedesktopTrash
}  // namespace corvane
