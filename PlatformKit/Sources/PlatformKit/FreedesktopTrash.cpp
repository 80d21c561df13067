/*
 * Finds, recognises and creates freedesktop Trash folders. For a volume, topDirectory climbs to
 * its top folder, and volumeTrash then tries the shared Trash there before the user's own one and
 * makes the content folders in whichever it opened. Creation works through folder descriptors and
 * refuses links, so checks and later steps apply to the same opened folder. forFilesFolder goes
 * the other way, from a path to its Trash, by names alone and without reading the disk.
 */
#include <cerrno>
#include <charconv>
#include <fcntl.h>

#include <PlatformKit/FreedesktopTrash.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::string_view filesName = "files";
constexpr std::string_view infoName = "info";
constexpr std::string_view sharedTrashName = ".Trash";
constexpr std::string_view userTrashPrefix = ".Trash-";

bool isDecimal(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring the end of the text refuses "1000x", of which from_chars would read just the digits.
  // A number too large for unsigned long fails as well.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// TOP/.Trash/UID when TOP/.Trash is usable as the shared Trash of the volume; nothing otherwise,
// and the caller falls back to TOP/.Trash-UID.
std::optional<UniqueFd> openSharedTrashOfUser(int top, const std::string& user, uid_t uid) {
  struct stat shared {};
  // AT_SYMLINK_NOFOLLOW examines the entry itself, so a link isn't accepted as a folder. The
  // sticky bit matters because it stops users from renaming or deleting each other's entries in a
  // shared folder.
  if (::fstatat(top, std::string(sharedTrashName).c_str(), &shared, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(shared.st_mode) || (shared.st_mode & S_ISVTX) == 0) {
    return std::nullopt;
  }
  const UniqueFd sharedFolder(::openat(top, std::string(sharedTrashName).c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!sharedFolder) {
    return std::nullopt;
  }
  // Anyone may create entries in the shared folder, so UID's folder may have been planted.
  Result<UniqueFd> own = FreedesktopTrash::openOrCreateFolder(sharedFolder.get(), user);
  struct stat status {};
  // fstat asks about the folder already open, so the one judged is the one returned, whatever its
  // name refers to by then.
  if (!own || ::fstat(own->get(), &status) != 0 ||
      !FreedesktopTrash::isPrivateFolder(status, uid)) {
    return std::nullopt;
  }
  return std::move(own).value();
}

}  // namespace

std::string TrashDirectory::filesFolder() const {
  return Path::appendingComponent(root, filesName);
}

std::string TrashDirectory::infoFolder() const {
  return Path::appendingComponent(root, infoName);
}

namespace FreedesktopTrash {

TrashDirectory homeTrash(const PlatformContext& context) {
  return TrashDirectory{Path::deletingLastComponent(context.userTrashFolder()), std::nullopt};
}

std::optional<TrashDirectory> forFilesFolder(std::string_view filesFolder) {
  const std::string files = Path::standardize(filesFolder);
  if (Path::lastComponent(files) != filesName) {
    return std::nullopt;
  }
  const std::string root = Path::deletingLastComponent(files);
  const std::string rootName = Path::lastComponent(root);
  const std::string above = Path::deletingLastComponent(root);
  if (rootName == "Trash") {
    return TrashDirectory{root, std::nullopt};
  }
  // "/media/disk/.Trash-1000/files" has the root "/media/disk/.Trash-1000" and the top
  // "/media/disk". In the shared form, "/media/disk/.Trash/1000/files", the top lies one level
  // higher, hence the extra step below.
  if (rootName.starts_with(userTrashPrefix) &&
      isDecimal(std::string_view(rootName).substr(userTrashPrefix.size()))) {
    return TrashDirectory{root, above};
  }
  if (isDecimal(rootName) && Path::lastComponent(above) == sharedTrashName) {
    return TrashDirectory{root, Path::deletingLastComponent(above)};
  }
  return std::nullopt;
}

Result<std::string> topDirectory(std::string_view path) {
  std::string current = Path::standardize(path);
  struct stat status {};
  if (::stat(current.c_str(), &status) != 0) {
    return Unexpected(PlatformError::posix(errno, "stat"));
  }
  while (current != "/") {
    const std::string parent = Path::deletingLastComponent(current);
    struct stat parentStatus {};
    if (::stat(parent.c_str(), &parentStatus) != 0) {
      return Unexpected(PlatformError::posix(errno, "stat"));
    }
    // A change of device number means the parent belongs to another volume, so `current` is the
    // top. `status` needs no update while climbing, since the folders passed share its device.
    if (parentStatus.st_dev != status.st_dev) {
      break;
    }
    current = parent;
  }
  return current;
}

Result<TrashDirectory> volumeTrash(std::string_view topDirectory, uid_t uid) {
  const std::string top = Path::standardize(topDirectory);
  const UniqueFd topFolder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!topFolder) {
    return Unexpected(PlatformError::posix(errno, "open"));
  }
  const std::string user = std::to_string(uid);
  TrashDirectory trash{{}, top};
  // No shared Trash is not an error, just the cue for the fallback; a failure to open or create
  // the fallback is returned to the caller.
  std::optional<UniqueFd> root = openSharedTrashOfUser(topFolder.get(), user, uid);
  if (root) {
    trash.root = Path::appendingComponent(Path::appendingComponent(top, sharedTrashName), user);
  } else {
    const std::string name = std::string(userTrashPrefix) + user;
    Result<UniqueFd> own = openOrCreateFolder(topFolder.get(), name);
    if (!own) {
      return Unexpected(own.error());
    }
    root = std::move(own).value();
    trash.root = Path::appendingComponent(top, name);
  }
  if (Status created = createContentFolders(root->get()); !created) {
    return Unexpected(created.error());
  }
  return trash;
}

Result<UniqueFd> openOrCreateFolder(int parent, std::string_view name,
                                    std::optional<FileOwner> owner) {
  const std::string entry(name);
  // Trying to create first and accepting EEXIST avoids a separate test for existence. `created` is
  // kept so that only a new folder changes owner below; one found in place keeps its own.
  const bool created = ::mkdirat(parent, entry.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) {
    return Unexpected(PlatformError::posix(errno, "mkdirat"));
  }
  UniqueFd folder(::openat(parent, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    return Unexpected(PlatformError::posix(errno, "openat"));
  }
  if (created && owner && ::fchown(folder.get(), owner->user, owner->group) != 0) {
    return Unexpected(PlatformError::posix(errno, "fchown"));
  }
  return folder;
}

Status createContentFolders(int root) {
  for (const std::string_view name : {filesName, infoName}) {
    if (Result<UniqueFd> folder = openOrCreateFolder(root, name); !folder) {
      return Unexpected(folder.error());
    }
  }
  return {};
}

bool isPrivateFolder(const struct stat& status, uid_t uid) {
  // Reading by others is allowed, writing is not: mode 0755 passes, while 0775 fails on the
  // group's write bit.
  return S_ISDIR(status.st_mode) && status.st_uid == uid &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool hasPrivateFolders(const TrashDirectory& trash, uid_t uid) {
  for (const std::string& folder : {trash.root, trash.filesFolder()}) {
    struct stat status {};
    // lstat doesn't follow a link in the last component, so a link fails the folder test. A
    // missing folder also gives false.
    if (::lstat(folder.c_str(), &status) != 0 || !isPrivateFolder(status, uid)) {
      return false;
    }
  }
  return true;
}

}  // namespace FreedesktopTrash
}  // namespace corvane
