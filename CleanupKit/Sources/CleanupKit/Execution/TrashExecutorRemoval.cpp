#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Execution/TrashExecutorRemoval.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/TrashInfoFile.hpp>

namespace corvane::TrashExecutorRemoval {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Status failure(int errorNumber, std::string_view operation) {
  return Unexpected(PlatformError::posix(errorNumber, operation));
}

Unexpected<PlatformError> stop(int errorNumber, std::string_view operation) {
  return Unexpected(PlatformError::posix(errorNumber, operation));
}

bool isDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A node as `statx` reports it without following a final link: its identity and, where the
// kernel tells, the mount it lies on.
struct Node {
  NodeStatIdentity identity;
  std::optional<std::uint64_t> mountId;
};

Expected<Node, int> inspect(int folder, const char* name) {
  struct statx status {};
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name == '\0' ? AT_EMPTY_PATH : 0);
  if (::statx(folder, name, flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &status) != 0) {
    return Unexpected(errno);
  }
  Node node{NodeStatIdentity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino,
                             static_cast<std::uint16_t>(status.stx_mode & S_IFMT)},
            std::nullopt};
  if ((status.stx_mask & STATX_MNT_ID) != 0) {
    node.mountId = status.stx_mnt_id;
  }
  return node;
}

// The node lies on the mount of `root`. Without mount ids (older kernels), the device decides,
// and the caller has already refused every mount point the mount table lists.
bool onSameMount(const Node& node, const Node& root) {
  if (node.mountId && root.mountId) {
    return *node.mountId == *root.mountId;
  }
  return node.identity.device == root.identity.device;
}

// One folder on the way down: its name in the folder below it on the stack (the first: in the
// item's folder), its identity, and its listing while it is held open.
struct Frame {
  std::string name;
  NodeStatIdentity identity;
  std::optional<Detail::DirectoryStream> stream;
};

// Empties and removes the folder `name` in the open folder `base`, which is the captured node
// `top`. The stack holds every folder between it and the one being emptied; only the last
// `openFolderLimit` keep descriptors, and a closed one is opened again through ".." of the
// folder above it, which must then be the recorded node.
class TreeRemoval {
 public:
  TreeRemoval(int base, const Node& mount) : base_(base), mount_(mount) {}

  Status run(const std::string& name, const NodeStatIdentity& top) {
    if (Status pushed = push(base_, name, top); !pushed) {
      return pushed;
    }
    while (!frames_.empty()) {
      Result<bool> emptied = emptyOnePass();
      if (!emptied) {
        return Unexpected(emptied.error());
      }
      if (*emptied) {
        if (Status popped = pop(); !popped) {
          return popped;
        }
      }
    }
    return {};
  }

 private:
  // Opens `name` in `parent`, which must be the node `expected` on the item's mount.
  Status push(int parent, const std::string& name, const NodeStatIdentity& expected) {
    if (frames_.size() > maximumDepth) {
      return Unexpected(PlatformError{"cleanup", 0, std::string(tooDeepError), nullptr});
    }
    UniqueFd folder(::openat(parent, name.c_str(), folderFlags));
    if (!folder) {
      return failure(errno, "openat");
    }
    if (Status checked = check(folder.get(), expected); !checked) {
      return checked;
    }
    std::optional<Detail::DirectoryStream> stream =
        Detail::DirectoryStream::adopt(std::move(folder));
    if (!stream) {
      return failure(errno, "fdopendir");
    }
    frames_.push_back(Frame{name, expected, std::move(stream)});
    if (frames_.size() > openFolderLimit) {
      frames_[frames_.size() - openFolderLimit - 1].stream.reset();
    }
    return {};
  }

  // The open folder is the node `expected` and lies on the item's mount.
  Status check(int folder, const NodeStatIdentity& expected) const {
    const Expected<Node, int> node = inspect(folder, "");
    if (!node) {
      return failure(node.error(), "statx");
    }
    if (node->identity != expected) {
      return failure(ESTALE, "openat");
    }
    if (!onSameMount(*node, mount_)) {
      return failure(EXDEV, "openat");
    }
    return {};
  }

  // One pass over the last folder's entries: files and links are removed, the first folder
  // found is descended into. True when the pass met no entry at all: the folder is empty.
  Result<bool> emptyOnePass() {
    Detail::DirectoryStream& stream = *frames_.back().stream;
    // Removing entries while reading may skip some, so every pass starts over.
    stream.rewind();
    bool metEntry = false;
    while (const dirent* entry = stream.next()) {
      if (isDotEntry(entry->d_name)) {
        continue;
      }
      metEntry = true;
      const Expected<Node, int> child = inspect(stream.descriptor(), entry->d_name);
      if (!child) {
        return stop(child.error(), "statx");
      }
      if (!onSameMount(*child, mount_)) {
        return stop(EXDEV, "statx");
      }
      if (child->identity.fileType == S_IFDIR) {
        if (Status pushed = push(stream.descriptor(), entry->d_name, child->identity); !pushed) {
          return Unexpected(pushed.error());
        }
        return false;
      }
      if (::unlinkat(stream.descriptor(), entry->d_name, 0) != 0) {
        return stop(errno, "unlinkat");
      }
    }
    if (errno != 0) {
      return stop(errno, "readdir");
    }
    return !metEntry;
  }

  // Removes the emptied last folder from the folder below it, opening that one again first when
  // its descriptor was given up.
  Status pop() {
    Frame emptied = std::move(frames_.back());
    frames_.pop_back();
    if (!frames_.empty() && !frames_.back().stream) {
      UniqueFd above(::openat(emptied.stream->descriptor(), "..", folderFlags));
      if (!above) {
        return failure(errno, "openat");
      }
      if (Status checked = check(above.get(), frames_.back().identity); !checked) {
        return checked;
      }
      frames_.back().stream = Detail::DirectoryStream::adopt(std::move(above));
      if (!frames_.back().stream) {
        return failure(errno, "fdopendir");
      }
    }
    emptied.stream.reset();
    const int parent = frames_.empty() ? base_ : frames_.back().stream->descriptor();
    if (::unlinkat(parent, emptied.name.c_str(), AT_REMOVEDIR) != 0) {
      return failure(errno, "unlinkat");
    }
    return {};
  }

  int base_;
  Node mount_;
  std::vector<Frame> frames_;
};

}  // namespace

Status removeForGood(const ExecutionIdentitySnapshot& item) {
  UninstallFileBoundary::Outcome<UniqueFd> folder =
      UninstallFileBoundary::openDirectory(item.physicalParentPath);
  if (!folder) {
    return failure(folder.error().errorNumber.value_or(ESTALE), "open_directory");
  }
  const Expected<Node, int> parent = inspect(folder->get(), "");
  if (!parent) {
    return failure(parent.error(), "statx");
  }
  if (item.physicalAncestors.empty() || parent->identity != item.physicalAncestors.back()) {
    return failure(ESTALE, "open_directory");
  }
  const std::string name = Path::lastComponent(item.standardizedPath);
  const Expected<Node, int> target = inspect(folder->get(), name.c_str());
  if (!target) {
    return failure(target.error(), "statx");
  }
  if (target->identity != item.target) {
    return failure(ESTALE, "statx");
  }
  if (!onSameMount(*target, *parent)) {
    return failure(EXDEV, "statx");
  }
  if (target->identity.fileType == S_IFDIR) {
    if (Status removed = TreeRemoval(folder->get(), *parent).run(name, item.target); !removed) {
      return removed;
    }
  } else if (::unlinkat(folder->get(), name.c_str(), 0) != 0) {
    return failure(errno, "unlinkat");
  }
  // Only now is the item gone: a record kept for what is left lets the Trash still list it.
  static_cast<void>(TrashInfoFile::removeFor(item.physicalPath()));
  return {};
}

}  // namespace corvane::TrashExecutorRemoval
