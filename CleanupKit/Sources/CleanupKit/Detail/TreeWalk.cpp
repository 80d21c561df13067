/*
 * Walks a folder tree depth-first with an explicit stack of open directory streams, one per level,
 * instead of recursion. Each entry gets a status read and is passed to the visitor; a folder is
 * then opened and pushed, so its contents come before the parent's remaining entries.
 */
#include <fcntl.h>
#include <optional>
#include <vector>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/TreeWalk.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::Detail {
namespace {

constexpr int entryFolderFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;

struct Folder {
  Detail::DirectoryStream stream;
  std::string path;
  int level = 0;
};

// The stream of an opened folder, when it is still the object `expected` describes.
std::optional<Detail::DirectoryStream> streamOf(UniqueFd folder, const struct stat* expected) {
  struct stat opened {};
  if (!folder || (expected != nullptr &&
                  (::fstat(folder.get(), &opened) != 0 || opened.st_dev != expected->st_dev ||
                   opened.st_ino != expected->st_ino))) {
    return std::nullopt;
  }
  return Detail::DirectoryStream::adopt(std::move(folder));
}

}  // namespace

bool walkTree(std::string_view root, bool skipsHidden,
              const std::function<WalkStep(const TreeEntry&)>& visit) {
  const std::string rootPath(root);
  std::optional<Detail::DirectoryStream> top =
      streamOf(UniqueFd(::open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), nullptr);
  if (!top) {
    return false;
  }
  std::vector<Folder> stack;
  stack.push_back({std::move(*top), rootPath, 0});
  while (!stack.empty()) {
    // This reference dies when the push at the end of the loop body reallocates the stack, so
    // nothing may use it after that.
    Folder& folder = stack.back();
    const dirent* found = folder.stream.next();
    if (found == nullptr) {
      stack.pop_back();
      continue;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == ".." || (skipsHidden && name.starts_with('.'))) {
      continue;
    }
    const int parent = folder.stream.descriptor();
    TreeEntry entry;
    entry.path = Path::appendingComponent(folder.path, name);
    // A view into the stream's current record: a visitor that wants to keep the name must copy it.
    entry.name = name;
    entry.level = folder.level + 1;
    entry.hasStatus = ::fstatat(parent, found->d_name, &entry.status, AT_SYMLINK_NOFOLLOW) == 0;
    const WalkStep step = visit(entry);
    if (step == WalkStep::stop) {
      return true;
    }
    if (step == WalkStep::skipChildren || !entry.hasStatus || !S_ISDIR(entry.status.st_mode)) {
      continue;
    }
    // The status read above is compared with the opened folder by device and inode, so a folder
    // swapped in between the two calls is passed over.
    std::optional<Detail::DirectoryStream> child =
        streamOf(UniqueFd(::openat(parent, found->d_name, entryFolderFlags)), &entry.status);
    if (child) {
      stack.push_back({std::move(*child), std::move(entry.path), entry.level});
    }
  }
  return true;
}

}  // namespace corvane::Detail
