/*
 * Adds up allocated bytes with a depth-first walk in which folders are reached through descriptors
 * already held. directorySize opens the parent of its target with openSizeDirectory and examines
 * the last component there: a regular file is answered at once, a folder goes to openSubfolder,
 * which puts its stream on the stack that walk drains. The SizeBudget passed along carries the
 * folders already visited, the allowance of nodes and the incomplete mark. Failures during
 * measuring are noted there and not returned, so a total must be read together with the budget.
 */
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <CleanupKit/Apps/AppInventorySizing.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AppInventory {
namespace {

// O_NOFOLLOW guards only the last component of the name passed to open, which is why paths are
// opened one component at a time.
constexpr int folderFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;
constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

// closedir also closes the descriptor that fdopendir took over, so popping a stream from the stack
// frees both.
struct StreamCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};
using FolderStream = std::unique_ptr<DIR, StreamCloser>;

// Opens the folder `name` of `parent`, which must still be the object `expected` describes, and
// pushes its stream. Any failure leaves the budget incomplete.
void openSubfolder(int parent, const char* name, const struct stat& expected, SizeBudget& budget,
                   std::vector<FolderStream>& stack) {
  UniqueFd folder(::openat(parent, name, folderFlags));
  struct stat opened {};
  // The name may have been given to another object since the caller's fstatat. Device and inode
  // are compared together because an inode number is unique only within its device.
  if (!folder || ::fstat(folder.get(), &opened) != 0 || opened.st_dev != expected.st_dev ||
      opened.st_ino != expected.st_ino) {
    budget.markIncomplete();
    return;
  }
  FolderStream stream(::fdopendir(folder.get()));
  if (!stream) {
    budget.markIncomplete();
    return;
  }
  // The stream owns the descriptor from here, so keeping it in `folder` would close it twice.
  // Releasing it before fdopendir succeeded would leak it on failure.
  static_cast<void>(folder.release());
  budget.insertVisitedDirectory(SizeFileID::of(opened));
  stack.push_back(std::move(stream));
}

// Adds one regular file found inside a folder to `total`, saturating.
void countFile(const struct stat& status, SizeBudget& budget, std::uint64_t& total) {
  const std::uint64_t bytes = budget.allocatedBytes(status);
  // Subtracting first cannot wrap, while adding first could. With `total` 10 below the maximum, 10
  // bytes still fit exactly and 11 clamp the total to the maximum.
  if (bytes > saturated - total) {
    budget.markIncomplete();
    total = saturated;
  } else {
    total += bytes;
  }
}

// Depth first over the streams on `stack` until it is empty or the budget ends the walk.
std::uint64_t walk(std::vector<FolderStream>& stack, SizeBudget& budget,
                   const SizeBudget::CancellationCheck& isCancelled) {
  std::uint64_t total = 0;
  while (!stack.empty()) {
    if (!budget.canContinue(isCancelled)) {
      break;
    }
    // The top stream is taken afresh in each round, so a subfolder just pushed is finished before
    // its parent resumes where it stopped. The stack holds one open descriptor for each level of
    // depth.
    DIR* stream = stack.back().get();
    // readdir returns null both at the end and on an error; only errno tells them apart, so a
    // stale value must be cleared first.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) {
        budget.markIncomplete();
      } else {
        budget.noteMeasurement();
      }
      stack.pop_back();
      continue;
    }
    const std::string_view name = entry->d_name;
    // Following ".." would lead the walk out of the tree. Both names are skipped before `consume`,
    // so they cost no node.
    if (name == "." || name == "..") {
      continue;
    }
    if (!budget.consume(isCancelled)) {
      break;
    }
    struct stat status {};
    // Without AT_SYMLINK_NOFOLLOW a link would be described as its target and counted; this way it
    // is neither file nor folder and falls through both branches below.
    if (::fstatat(::dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      budget.markIncomplete();
      continue;
    }
    if (S_ISREG(status.st_mode)) {
      countFile(status, budget, total);
    } else if (S_ISDIR(status.st_mode) && budget.canContinue(isCancelled) &&
               !budget.hasVisitedDirectory(SizeFileID::of(status))) {
      openSubfolder(::dirfd(stream), entry->d_name, status, budget, stack);
    }
  }
  return total;
}

}  // namespace

Expected<UniqueFd, SizeReadFailure> openSizeDirectory(
    std::string_view path, SizeBudget& budget, const SizeBudget::CancellationCheck& isCancelled) {
  if (!Detail::isConfinedAbsolutePath(path)) {
    return Unexpected(SizeReadFailure::system(EINVAL));
  }
  if (!budget.canContinue(isCancelled)) {
    return Unexpected(SizeReadFailure::stopped());
  }
  UniqueFd current(::open("/", folderFlags));
  if (!current) {
    return Unexpected(SizeReadFailure::system(errno));
  }
  for (const std::string_view component : Detail::literalComponents(path)) {
    if (!budget.canContinue(isCancelled)) {
      return Unexpected(SizeReadFailure::stopped());
    }
    // The copy supplies the terminating zero that a view into `path` lacks. `current` must stay
    // open until this call has returned, and is replaced only afterwards.
    UniqueFd next(::openat(current.get(), std::string(component).c_str(), folderFlags));
    if (!next) {
      return Unexpected(SizeReadFailure::system(errno));
    }
    current = std::move(next);
  }
  return current;
}

std::uint64_t directorySize(std::string_view path, SizeBudget& budget,
                            const SizeBudget::CancellationCheck& isCancelled) {
  if (budget.stopped() || !budget.consume(isCancelled)) {
    return 0;
  }
  // The last component is checked too: "/a/.." must not measure "/".
  if (!Detail::isConfinedAbsolutePath(path)) {
    budget.markIncomplete();
    return 0;
  }
  // Opening the parent, not the target, lets the target be a regular file and lets a link in last
  // place be seen as a link.
  Expected<UniqueFd, SizeReadFailure> parent =
      openSizeDirectory(Path::deletingLastComponent(path), budget, isCancelled);
  if (!parent) {
    budget.markIncomplete();
    return 0;
  }
  const std::string name = Path::lastComponent(path);
  struct stat status {};
  if (::fstatat(parent->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    budget.markIncomplete();
    return 0;
  }
  if (S_ISREG(status.st_mode)) {
    return budget.allocatedBytes(status);
  }
  if (!S_ISDIR(status.st_mode)) {
    budget.markIncomplete();
    return 0;
  }
  std::vector<FolderStream> stack;
  // When this is refused, as for a folder already counted, the stack stays empty and the walk
  // returns 0.
  if (!budget.stopped() && budget.canContinue(isCancelled) &&
      !budget.hasVisitedDirectory(SizeFileID::of(status))) {
    openSubfolder(parent->get(), name.c_str(), status, budget, stack);
  }
  return walk(stack, budget, isCancelled);
}

}  // namespace corvane::AppInventory
