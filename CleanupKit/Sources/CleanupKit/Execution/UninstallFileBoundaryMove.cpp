// Moving a snapshotted item into a Trash folder: the checks in their fixed order, the info file
// of a freedesktop Trash, and the rename that never replaces an entry.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#include <CleanupKit/Detail/BoundarySupport.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FreedesktopTrash.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/TrashInfoFile.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::UninstallFileBoundary {
namespace {

using Detail::identityChanged;
using Detail::realPath;

constexpr int maximumRenameRetries = 99;

Failure trashUnsafe(std::string_view path, std::optional<int> errorNumber = std::nullopt,
                    std::optional<std::string> operation = std::nullopt) {
  return Failure{std::string(Failure::trashUnsafe), std::string(path), errorNumber,
                 std::move(operation)};
}

bool isLinkOrNonFolder(int errorNumber) {
  return errorNumber == ELOOP || errorNumber == ENOTDIR;
}

// `openDirectory` for a Trash folder: a link or a non-folder on the way makes the Trash unsafe.
Outcome<UniqueFd> openTrashFolder(const std::string& path) {
  Outcome<UniqueFd> folder = openDirectory(path);
  if (!folder && folder.error().errorNumber && isLinkOrNonFolder(*folder.error().errorNumber)) {
    Failure failure = folder.error();
    failure.code = Failure::trashUnsafe;
    return Unexpected(std::move(failure));
  }
  return folder;
}

// An open folder with the status read through its descriptor.
struct OpenFolder {
  UniqueFd descriptor;
  struct stat status {};
};

// The folder `opened` with its status; a failing `fstat` names `failurePath` and `operation`.
Outcome<OpenFolder> withStatus(Outcome<UniqueFd> opened, std::string_view failurePath,
                               std::string_view operation) {
  if (!opened) {
    return Unexpected(opened.error());
  }
  OpenFolder folder{std::move(opened).value()};
  if (::fstat(folder.descriptor.get(), &folder.status) != 0) {
    return Unexpected(posixFailure(failurePath, errno, operation));
  }
  return folder;
}

// A Trash folder that could not be created or opened below its parent.
Failure creationFailure(const PlatformError& error, std::string_view path) {
  if (error.domain == PlatformError::posixDomain && isLinkOrNonFolder(error.code)) {
    return trashUnsafe(path, error.code, "open_directory.component");
  }
  return fileSystemFailure(error, path, "mkdirat");
}

// The info folder of a freedesktop Trash, opened after its files folder has passed every check.
struct InfoTarget {
  TrashDirectory trash;
  UniqueFd folder;
};

// The info folder that belongs to the Trash folder `trashPath` (open, with status `files`),
// created when missing. Nothing for a folder that is not the `files/` of a freedesktop Trash:
// such a folder gets no info files.
Outcome<std::optional<InfoTarget>> openInfoFolder(const Snapshot& snapshot,
                                                  const std::string& trashPath,
                                                  const struct stat& files) {
  std::optional<TrashDirectory> trash = FreedesktopTrash::forFilesFolder(trashPath);
  if (!trash) {
    return std::optional<InfoTarget>();
  }
  const Outcome<OpenFolder> root =
      withStatus(openTrashFolder(trash->root), trash->root, "move.trash_stat");
  if (!root) {
    return Unexpected(root.error());
  }
  if (!FreedesktopTrash::isPrivateFolder(root->status)) {
    return Unexpected(trashUnsafe(trash->root));
  }
  // The record must land beside the folder that the item goes to.
  struct stat filesInRoot {};
  if (::fstatat(root->descriptor.get(), "files", &filesInRoot, AT_SYMLINK_NOFOLLOW) != 0 ||
      Identity::of(filesInRoot) != Identity::of(files)) {
    return Unexpected(identityChanged(snapshot.path));
  }
  Result<UniqueFd> created = FreedesktopTrash::openOrCreateFolder(root->descriptor.get(), "info");
  if (!created) {
    return Unexpected(creationFailure(created.error(), trash->infoFolder()));
  }
  Outcome<OpenFolder> info =
      withStatus(std::move(created).value(), trash->infoFolder(), "move.trash_stat");
  if (!info) {
    return Unexpected(info.error());
  }
  if (!FreedesktopTrash::isPrivateFolder(info->status)) {
    return Unexpected(trashUnsafe(trash->infoFolder()));
  }
  return std::optional<InfoTarget>(
      InfoTarget{std::move(*trash), std::move(info).value().descriptor});
}

Clock::WallTime nowOn(const PlatformContext& context) {
  return context.clock ? context.clock->now() : std::chrono::system_clock::now();
}

// The rename from the item's folder into the Trash folder, never over an existing entry. With an
// info folder, each try first reserves the record under its own name; a clash of either the
// record or the item's name moves on to a new NAME.UUID.
Outcome<std::string> renameIntoTrash(const Snapshot& snapshot, int parent, int trash,
                                     const std::string& trashPath, const InfoTarget* info,
                                     const PlatformContext& context) {
  const std::string record =
      info == nullptr
          ? std::string()
          : TrashInfoFile::contents(Path::appendingComponent(snapshot.parentPath, snapshot.name),
                                    nowOn(context), info->trash);
  for (int attempt = 0; attempt <= maximumRenameRetries; ++attempt) {
    const std::string suffix = attempt == 0 ? std::string() : "." + UUID().uuidString();
    const std::string target =
        (info == nullptr ? snapshot.name : TrashInfoFile::fittingName(snapshot.name, suffix)) +
        suffix;
    std::optional<TrashInfoFile::Reservation> reservation;
    if (info != nullptr) {
      Result<TrashInfoFile::Reservation> reserved =
          TrashInfoFile::reserve(info->folder.get(), target, record);
      if (!reserved && reserved.error().code == EEXIST) {
        continue;
      }
      if (!reserved) {
        return Unexpected(fileSystemFailure(reserved.error(), snapshot.path, "trash_info"));
      }
      reservation.emplace(std::move(reserved).value());
    }
    if (::renameat2(parent, snapshot.name.c_str(), trash, target.c_str(), RENAME_NOREPLACE) == 0) {
      if (reservation) {
        reservation->keep();
      }
      return Path::appendingComponent(trashPath, target);
    }
    const int error = errno;
    if (error != EEXIST) {
      return Unexpected(posixFailure(snapshot.path, error, "renameatx_np"));
    }
  }
  return Unexpected(trashUnsafe(trashPath));
}

// The home Trash in the resolved data folder open as `data`, created when missing.
Outcome<std::string> prepareHomeTrash(int data, const std::string& resolvedData,
                                      const TrashDirectory& homeTrash) {
  const std::string rootName = Path::lastComponent(homeTrash.root);
  const std::string root = Path::appendingComponent(resolvedData, rootName);
  Result<UniqueFd> rootFolder = FreedesktopTrash::openOrCreateFolder(data, rootName);
  if (!rootFolder) {
    return Unexpected(creationFailure(rootFolder.error(), root));
  }
  // The info folder is opened, and made when missing, by the move itself.
  const std::string files = TrashDirectory{root, std::nullopt}.filesFolder();
  Result<UniqueFd> filesFolder =
      FreedesktopTrash::openOrCreateFolder(rootFolder->get(), Path::lastComponent(files));
  if (!filesFolder) {
    return Unexpected(creationFailure(filesFolder.error(), files));
  }
  return files;
}

}  // namespace

Outcome<std::string> defaultTrashPath(const Snapshot& snapshot, const PlatformContext& context) {
  const Outcome<std::string> home = realPath(context.homeDirectory);
  if (!home) {
    return Unexpected(home.error());
  }
  const Outcome<OpenFolder> homeFolder = withStatus(openDirectory(*home), *home, "trash.home_stat");
  if (!homeFolder) {
    return Unexpected(homeFolder.error());
  }
  if (!FreedesktopTrash::isPrivateFolder(homeFolder->status)) {
    return Unexpected(trashUnsafe(*home));
  }
  // The home Trash serves the volume of the data folder that holds it.
  const TrashDirectory homeTrash = FreedesktopTrash::homeTrash(context);
  const std::string dataFolder = Path::deletingLastComponent(homeTrash.root);
  if (Status created = FileSystem::createDirectories(dataFolder, 0700); !created) {
    return Unexpected(fileSystemFailure(created.error(), dataFolder, "mkdirat"));
  }
  const Outcome<std::string> resolvedData = realPath(dataFolder);
  if (!resolvedData) {
    return Unexpected(resolvedData.error());
  }
  const Outcome<OpenFolder> data =
      withStatus(openDirectory(*resolvedData), *resolvedData, "trash.home_stat");
  if (!data) {
    return Unexpected(data.error());
  }
  if (data->status.st_dev == snapshot.item.device) {
    return prepareHomeTrash(data->descriptor.get(), *resolvedData, homeTrash);
  }
  const Result<std::string> top = FreedesktopTrash::topDirectory(snapshot.parentPath);
  if (!top) {
    return Unexpected(fileSystemFailure(top.error(), snapshot.path, "trash_directory_lookup"));
  }
  const Result<TrashDirectory> volume = FreedesktopTrash::volumeTrash(*top);
  if (!volume) {
    return Unexpected(fileSystemFailure(volume.error(), snapshot.path, "trash_directory_lookup"));
  }
  return volume->filesFolder();
}

Outcome<std::string> move(const Snapshot& snapshot,
                          const std::optional<std::string>& trashDirectory,
                          const PlatformContext& context) {
  if (Outcome<void> valid = validate(snapshot); !valid) {
    return Unexpected(valid.error());
  }
  const Outcome<OpenFolder> parent =
      withStatus(openDirectory(snapshot.parentPath), snapshot.path, "move.parent_stat");
  if (!parent) {
    return Unexpected(parent.error());
  }
  struct stat itemStatus {};
  if (::fstatat(parent->descriptor.get(), snapshot.name.c_str(), &itemStatus,
                AT_SYMLINK_NOFOLLOW) != 0) {
    return Unexpected(posixFailure(snapshot.path, errno, "move.item_stat"));
  }
  if (Identity::of(parent->status) != snapshot.parent ||
      Identity::of(itemStatus) != snapshot.item) {
    return Unexpected(identityChanged(snapshot.path));
  }

  Outcome<std::string> trashPath =
      trashDirectory ? Outcome<std::string>(*trashDirectory) : defaultTrashPath(snapshot, context);
  if (!trashPath) {
    return Unexpected(trashPath.error());
  }
  const Outcome<OpenFolder> trash =
      withStatus(openTrashFolder(*trashPath), *trashPath, "move.trash_stat");
  if (!trash) {
    return Unexpected(trash.error());
  }
  if (!FreedesktopTrash::isPrivateFolder(trash->status)) {
    return Unexpected(trashUnsafe(*trashPath));
  }
  if (trash->status.st_dev != itemStatus.st_dev) {
    return Unexpected(Failure{std::string(Failure::crossVolume), snapshot.path, std::nullopt,
                              "move.trash_device"});
  }
  const Outcome<OpenFolder> trashAgain =
      withStatus(openTrashFolder(*trashPath), *trashPath, "move.trash_recheck_stat");
  if (!trashAgain) {
    return Unexpected(trashAgain.error());
  }
  if (Identity::of(trashAgain->status) != Identity::of(trash->status)) {
    return Unexpected(identityChanged(snapshot.path));
  }
  const Outcome<std::optional<InfoTarget>> info =
      openInfoFolder(snapshot, *trashPath, trash->status);
  if (!info) {
    return Unexpected(info.error());
  }

  if (Outcome<void> valid = validate(snapshot); !valid) {
    return Unexpected(valid.error());
  }
  return renameIntoTrash(snapshot, parent->descriptor.get(), trash->descriptor.get(), *trashPath,
                         info->has_value() ? &info->value() : nullptr, context);
}

}  // namespace corvane::UninstallFileBoundary
