/*
 * Locates the Trash folders by descriptor and returns them with the identities they had when
 * opened. The home route walks fixed names below an open home folder and creates nothing; the
 * volume route first finds the top of the volume, then picks or creates a root folder there. Both
 * end in `withContents`, which checks ownership and records the identities. `requirePrivateTo` and
 * `requireBound` later repeat the checks on that result, the first through the held descriptors,
 * the second through the paths.
 */
#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include <PlatformKit/Path.hpp>
#include <UninstallHelperCore/Detail/DestinationTrash.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::Detail {
namespace {

constexpr std::string_view filesName = "files";
constexpr std::string_view infoName = "info";
constexpr std::array<std::string_view, 3> homeTrashComponents = {".local", "share", "Trash"};
constexpr std::string_view sharedTrashName = ".Trash";
constexpr std::string_view userTrashPrefix = ".Trash-";

// The default rule asks for the owner and for no write bit of group or others, so mode 0755 passes
// as well as 0700.
CoreStatus requirePrivate(const DirectoryHandle& folder, std::uint32_t user) {
  return FileOperations::requireOwnerAndPermissions(folder.fd(), user, {});
}

// Takes ownership of both handles, so a refusal closes them on return. The identities are read
// from the open descriptors, not from the paths, which gives `requireBound` a fixed point to
// compare a fresh walk with.
CoreExpected<DestinationTrash> withContents(TrashDirectory directory, DirectoryHandle files,
                                            DirectoryHandle info, std::uint32_t user) {
  for (const DirectoryHandle* folder : {&files, &info}) {
    if (CoreStatus safe = requirePrivate(*folder, user); !safe) {
      return Unexpected(safe.error());
    }
  }
  const CoreExpected<UninstallFileIdentity> filesIdentity = files.identity();
  if (!filesIdentity) {
    return Unexpected(filesIdentity.error());
  }
  const CoreExpected<UninstallFileIdentity> infoIdentity = info.identity();
  if (!infoIdentity) {
    return Unexpected(infoIdentity.error());
  }
  return DestinationTrash{std::move(directory), std::move(files), std::move(info), *filesIdentity,
                          *infoIdentity};
}

CoreExpected<DirectoryHandle> openOrCreateFor(const DirectoryHandle& parent, std::string_view name,
                                              FileOwner owner) {
  Result<UniqueFd> folder = FreedesktopTrash::openOrCreateFolder(parent.fd(), name, owner);
  if (!folder) {
    return Unexpected(
        UninstallCoreFailure::posix(UninstallCoreFailure::trashCreateFailed, folder.error().code));
  }
  return DirectoryHandle(std::move(folder).value());
}

// A `DirectoryHandle` closes its descriptor, so keeping a folder beyond a borrowed handle takes a
// second descriptor. Close-on-exec is set in the same call, because a plain dup would drop that
// flag.
CoreExpected<DirectoryHandle> duplicate(const DirectoryHandle& folder) {
  UniqueFd copy(::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0));
  if (!copy) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::openFailed, errno));
  }
  return DirectoryHandle(std::move(copy));
}

// The sticky bit matters because users share this folder: with it, a user who owns neither the
// folder nor an entry cannot rename or remove that entry.
bool isSharedTrash(const struct stat& status) {
  return S_ISDIR(status.st_mode) && status.st_uid == 0 && (status.st_mode & S_ISVTX) != 0;
}

// The highest folder on `device` above (and including) the folder at `folderPath`, from which
// every folder down to it lies on that device.
struct VolumeTop {
  DirectoryHandle folder;
  std::string path;
};

// Walks down from "/" and returns its own descriptor for the top, together with the path that led
// there. Ownership is not checked on the way; `openVolumeTrash` checks the top itself.
CoreExpected<VolumeTop> findVolumeTop(std::string_view folderPath, std::int64_t device) {
  if (!FileOperations::isAbsoluteNormalized(folderPath)) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::pathRejected));
  }
  CoreExpected<DirectoryHandle> current =
      FileOperations::openDirectory("/", FileOperations::Ancestors::unchecked);
  std::string currentPath = "/";
  std::optional<VolumeTop> top;
  const std::vector<std::string> components = Path::components(folderPath);
  for (std::size_t index = 0;; ++index) {
    if (!current) {
      return Unexpected(current.error());
    }
    const CoreExpected<UninstallFileIdentity> identity = current->identity();
    if (!identity) {
      return Unexpected(identity.error());
    }
    // Leaving the device discards the candidate, so only an unbroken run down to the last folder
    // counts. With device 7 mounted at "/mnt/usb" and the folder "/mnt/usb/apps", "/" and "/mnt"
    // reset, "/mnt/usb" becomes the top and "apps" leaves it alone. If the last folder lies on
    // another device, nothing remains and the walk ends in `crossVolume`.
    if (identity->device != device) {
      top.reset();
    } else if (!top) {
      CoreExpected<DirectoryHandle> copy = duplicate(*current);
      if (!copy) {
        return Unexpected(copy.error());
      }
      top = VolumeTop{std::move(copy).value(), currentPath};
    }
    // The first component stands for "/", which is already open, so the next one to open is at
    // `index + 1`.
    if (index + 1 >= components.size()) {
      break;
    }
    currentPath = Path::appendingComponent(currentPath, components[index + 1]);
    current = FileOperations::openChild(current->fd(), components[index + 1]);
  }
  if (!top) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::crossVolume));
  }
  return std::move(*top);
}

// TOP/.Trash/UID when the shared Trash of the volume is usable and UID's folder in it is the
// user's; nothing otherwise.
std::optional<DirectoryHandle> openSharedTrashOf(const DirectoryHandle& top, FileOwner owner) {
  struct stat status {};
  if (::fstatat(top.fd(), std::string(sharedTrashName).c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
          0 ||
      !isSharedTrash(status)) {
    return std::nullopt;
  }
  // The name may lead elsewhere by the time it is opened, so the test is repeated on the
  // descriptor that is then used.
  const CoreExpected<DirectoryHandle> shared = FileOperations::openChild(top.fd(), sharedTrashName);
  if (!shared || ::fstat(shared->fd(), &status) != 0 || !isSharedTrash(status)) {
    return std::nullopt;
  }
  // Anyone may make entries in the shared folder, so UID's folder may have been planted.
  CoreExpected<DirectoryHandle> own = openOrCreateFor(*shared, std::to_string(owner.user), owner);
  if (!own || !requirePrivate(*own, owner.user)) {
    return std::nullopt;
  }
  return std::move(own).value();
}

}  // namespace

// Works on the held descriptors, so it notices a changed owner or mode even while the paths still
// lead to the same folders.
CoreStatus DestinationTrash::requirePrivateTo(std::uint32_t user) const {
  if (CoreStatus safe = requirePrivate(files, user); !safe) {
    return safe;
  }
  return requirePrivate(info, user);
}

// Complements `requirePrivateTo`: a folder that was renamed away and replaced keeps its rights
// behind the descriptor, and only a new walk of its path shows the change.
CoreStatus DestinationTrash::requireBound() const {
  if (CoreStatus bound = FileOperations::requireBinding(filesPath(), filesIdentity); !bound) {
    return bound;
  }
  return FileOperations::requireBinding(infoPath(), infoIdentity);
}

CoreExpected<DestinationTrash> openHomeTrash(const DirectoryHandle& home, std::string_view homePath,
                                             std::uint32_t user) {
  std::string rootPath(homePath);
  // The walk replaces `current` at each step, which closes the previous folder; starting from a
  // duplicate keeps the caller's `home` open.
  CoreExpected<DirectoryHandle> current = duplicate(home);
  for (const std::string_view component : homeTrashComponents) {
    if (!current) {
      return Unexpected(current.error());
    }
    current = FileOperations::openChild(current->fd(), component);
    rootPath = Path::appendingComponent(rootPath, component);
  }
  // The loop checks each open at the start of the next round, so the last one, "Trash", is checked
  // here.
  if (!current) {
    return Unexpected(current.error());
  }
  CoreExpected<DirectoryHandle> files = FileOperations::openChild(current->fd(), filesName);
  if (!files) {
    return Unexpected(files.error());
  }
  CoreExpected<DirectoryHandle> info = FileOperations::openChild(current->fd(), infoName);
  if (!info) {
    return Unexpected(info.error());
  }
  return withContents(TrashDirectory{std::move(rootPath), std::nullopt}, std::move(files).value(),
                      std::move(info).value(), user);
}

CoreExpected<DestinationTrash> openVolumeTrash(std::string_view folderPath, std::int64_t device,
                                               FileOwner owner) {
  const CoreExpected<VolumeTop> top = findVolumeTop(folderPath, device);
  if (!top) {
    return Unexpected(top.error());
  }
  // Must come before anything is created: whoever could write to the top could swap the Trash
  // folders made in it.
  if (CoreStatus safe = FileOperations::requireOwnerAndPermissions(
          top->folder.fd(), 0, {.exactPrivate = false, .rejectAllowACL = true});
      !safe) {
    return Unexpected(safe.error());
  }
  std::optional<DirectoryHandle> root = openSharedTrashOf(top->folder, owner);
  std::string rootPath = Path::appendingComponent(
      Path::appendingComponent(top->path, sharedTrashName), std::to_string(owner.user));
  // An unusable shared Trash is no error, only the reason to take the user's own folder at the
  // top. For user 1000 and top "/mnt/usb" that is "/mnt/usb/.Trash-1000" in place of
  // "/mnt/usb/.Trash/1000". A failure here has no further fallback and is returned.
  if (!root) {
    const std::string name = std::string(userTrashPrefix) + std::to_string(owner.user);
    CoreExpected<DirectoryHandle> own = openOrCreateFor(top->folder, name, owner);
    if (!own) {
      return Unexpected(own.error());
    }
    if (CoreStatus safe = requirePrivate(*own, owner.user); !safe) {
      return Unexpected(safe.error());
    }
    root = std::move(own).value();
    // The path has to follow the folder chosen, since `filesPath` and `infoPath` derive from it
    // and `requireBound` walks them.
    rootPath = Path::appendingComponent(top->path, name);
  }
  CoreExpected<DirectoryHandle> files = openOrCreateFor(*root, filesName, owner);
  if (!files) {
    return Unexpected(files.error());
  }
  CoreExpected<DirectoryHandle> info = openOrCreateFor(*root, infoName, owner);
  if (!info) {
    return Unexpected(info.error());
  }
  return withContents(TrashDirectory{std::move(rootPath), top->path}, std::move(files).value(),
                      std::move(info).value(), owner.user);
}

}  // namespace corvane::Detail
