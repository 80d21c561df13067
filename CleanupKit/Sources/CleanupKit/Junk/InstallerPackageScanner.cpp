// The installer package walk: one pass per root, descriptor-relative, with the root's entry,
// depth and time budget shared by the walk and by the size measurements of package folders.

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Junk/InstallerPackageScanner.hpp>
#include <CleanupKit/Junk/PackageFolder.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUIDSource.hpp>

namespace corvane::InstallerPackageScanner {
namespace {

using Detail::MonotonicClock;

constexpr std::string_view ifCleanedText = "移入废纸篓，可恢复；确认不再需要安装或测试后再勾选。";

// The lower-cased extension of `name`, or nothing.
std::optional<std::string> lowercasedExtension(std::string_view name) {
  std::optional<std::string> extension = Detail::pathExtension(name);
  // Lower-casing lets "Tool.PKG" match the plain comparisons with "pkg" and "mpkg" in visit.
  if (extension) {
    extension = Text::lowercased(*extension);
  }
  return extension;
}

// One package found by the walk, before the gate has seen it.
struct Finding {
  std::string path;
  std::string name;
  std::string extension;
  std::string folder;
  std::uint64_t bytes = 0;
  // Set when the measurement was cut short or never begun, so the real size may be larger.
  bool sizeIsLowerBound = false;
  bool isDirectory = false;
};

// Builds one report: run takes the roots in turn, walk lists a folder, visit sorts each entry, and
// offer turns accepted findings into items. The clock, entry count and stop flag start afresh for
// each root, while the partial flag, the offered paths and the items span them all. Several
// members are references, so the constructor's arguments must outlive the object.
class InstallerWalk {
 public:
  InstallerWalk(std::string_view home, const std::optional<std::string>& sharedRoot,
                const DiskScanBudget& budget, const std::function<bool()>& isCancelled,
                const PlatformContext& context)
      : home_(home),
        sharedRoot_(sharedRoot),
        budget_(budget),
        isCancelled_(isCancelled),
        context_(context) {}

  InstallerPackageScanResult run() {
    std::vector<std::string> roots;
    // Without an absolute home its folders cannot be located, so more packages may exist.
    if (home_.empty() || home_.front() != '/') {
      partial_ = true;
    } else {
      // Each folder is followed by the user's own for it (user-dirs.dirs) where that differs.
      const UserFolders folders = context_.userFolders(home_);
      for (const std::string_view folder : {"/Downloads", "/Desktop", "/Documents"}) {
        roots.push_back(home_ + std::string(folder));
        if (std::optional<std::string> counterpart = folders.counterpartOf(folder)) {
          roots.push_back(std::move(*counterpart));
        }
      }
    }
    // Added even when the home was unusable, so a shared root is still searched then.
    if (sharedRoot_) {
      roots.push_back(*sharedRoot_);
    }
    for (const std::string& root : roots) {
      if (cancelled()) {
        partial_ = true;
        break;
      }
      scanRoot(Path::standardize(root));
    }
    // Items arrive in directory order, which is arbitrary; ordering equal sizes by path makes the
    // result repeatable.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& left, const auto& right) {
      return left.bytes != right.bytes ? left.bytes > right.bytes : left.path < right.path;
    });
    return {std::move(items_), partial_};
  }

 private:
  [[nodiscard]] bool cancelled() const { return isCancelled_ && isCancelled_(); }

  void scanRoot(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      // Only a root that does not exist is passed over silently. With other errors, such as denied
      // access, it may exist and hold packages.
      if (errno != ENOENT && errno != ENOTDIR) {
        partial_ = true;
      }
      return;
    }
    // lstat describes a link itself rather than its target, so a linked root is turned away here
    // too.
    if (!S_ISDIR(status.st_mode)) {
      partial_ = true;
      return;
    }
    // Resetting these three gives the root its full budget; a stop flag left over from the
    // previous root would end this walk at once.
    start_ = MonotonicClock::now();
    entries_ = 0;
    stopped_ = false;
    Detail::CheckedOpen opened = Detail::openCheckedDirectory(AT_FDCWD, path.c_str(), status);
    if (!opened.descriptor) {
      partial_ = true;
      return;
    }
    walk(std::move(opened.descriptor), path, 0, status.st_dev);
  }

  [[nodiscard]] bool budgetSpent() const {
    // The negated comparison also counts a NaN time limit as spent, where a plain "greater or
    // equal" would never end the walk.
    return cancelled() || !(Detail::secondsSince(start_) < budget_.maxSeconds()) ||
           entries_ >= budget_.maxEntries();
  }

  // Lists the folder at `path` through `descriptor`, which it closes on every path.
  void walk(UniqueFd descriptor, const std::string& path, std::int64_t depth, dev_t device) {
    std::optional<Detail::DirectoryStream> stream =
        Detail::DirectoryStream::adopt(std::move(descriptor));
    if (!stream) {
      partial_ = true;
      return;
    }
    while (true) {
      // A nested walk that runs out sets the flag, and each enclosing walk sees it here before its
      // next entry, so the whole recursion unwinds.
      if (stopped_ || budgetSpent()) {
        stopped_ = true;
        partial_ = true;
        return;
      }
      const dirent* entry = stream->next();
      if (entry == nullptr) {
        // A null entry means either the end of the folder or a failed read, and errno tells them
        // apart.
        if (errno != 0) {
          partial_ = true;
        }
        return;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      // Counted before the entry is judged, so links and hidden names use up budget as well.
      ++entries_;
      visit(*stream, name, path, depth, device);
    }
  }

  void visit(const Detail::DirectoryStream& stream, std::string_view name,
             const std::string& folder, std::int64_t depth, dev_t device) {
    const std::string nameText(name);
    struct stat status {};
    if (::fstatat(stream.descriptor(), nameText.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      partial_ = true;
      return;
    }
    // Links are dropped before the volume test and leave the report complete, since they are
    // ignored by rule rather than missed.
    if (S_ISLNK(status.st_mode)) {
      return;
    }
    // Another device number means something else is mounted here. This comes before the
    // hidden-name test, so a hidden mount point also makes the report partial.
    if (status.st_dev != device) {
      partial_ = true;
      return;
    }
    // Linux keeps no hidden or placeholder flags: a leading dot is the only way to hide.
    if (name.front() == '.') {
      return;
    }
    const std::string child = Detail::childPath(folder, name);
    const std::optional<std::string> extension = lowercasedExtension(name);
    // Extension and file type are judged together: a regular "a.pkg" is offered as a file and a
    // folder "a.pkg" is measured as one item, but a folder "a.deb" is neither and goes on to
    // descend.
    const bool isInstaller = extension && PathGate::isSupportedInstallerExtension(*extension);
    const bool isPackageFolder =
        S_ISDIR(status.st_mode) && extension && (*extension == "pkg" || *extension == "mpkg");
    if (isInstaller && S_ISREG(status.st_mode)) {
      offer({child, nameText, *extension, folder, Detail::allocatedBytes(status.st_blocks), false,
             false});
      return;
    }
    if (isPackageFolder) {
      offer(measurePackageFolder(child, nameText, *extension, folder, status, depth));
      return;
    }
    if (S_ISDIR(status.st_mode)) {
      descend(stream, nameText, child, status, depth, device);
    }
  }

  // A package folder is one item: its whole tree within what is left of the root's budget.
  Finding measurePackageFolder(const std::string& child, const std::string& name,
                               const std::string& extension, const std::string& folder,
                               const struct stat& status, std::int64_t depth) {
    Finding finding{child, name, extension, folder, 0, false, true};
    // With a budget of 15,000 entries and depth 64, a package met in a folder at depth 3 after
    // 14,990 entries gets 10 entries and depth 60.
    const std::int64_t remaining = budget_.maxEntries() - entries_;
    const double timeLeft = budget_.maxSeconds() - Detail::secondsSince(start_);
    if (depth >= budget_.maxDepth() || remaining < 1 || !(timeLeft > 0) || cancelled()) {
      finding.bytes = Detail::allocatedBytes(status.st_blocks);
      finding.sizeIsLowerBound = true;
      partial_ = true;
      return finding;
    }
    const DiskScanBudget rest(remaining, std::max<std::int64_t>(budget_.maxDepth() - depth - 1, 0),
                              std::max(timeLeft, 0.0));
    const DiskUsageScanner::CountedAllocatedSum sum =
        DiskUsageScanner::sumAllocatedBytesCountingEntries(child, rest, isCancelled_);
    finding.bytes = sum.allocatedBytes;
    // Entries visited inside the package are charged to the root, leaving less for the siblings
    // that follow.
    entries_ += sum.entriesVisited;
    if (!sum.isComplete) {
      finding.sizeIsLowerBound = true;
      partial_ = true;
    }
    return finding;
  }

  void descend(const Detail::DirectoryStream& stream, const std::string& name,
               const std::string& child, const struct stat& status, std::int64_t depth,
               dev_t device) {
    // An empty answer means it could not be told whether this is a package, so the folder is left
    // out and the report becomes partial. A definite package is skipped without that mark.
    const std::optional<bool> isPackage = PackageFolder::isPackage(stream.descriptor(), name);
    if (!isPackage) {
      partial_ = true;
      return;
    }
    if (*isPackage) {
      return;
    }
    // The root is depth 0, so with a limit of 64 a folder at depth 64 is still listed but its
    // subfolders are not.
    if (depth >= budget_.maxDepth()) {
      partial_ = true;
      return;
    }
    Detail::CheckedOpen opened =
        Detail::openCheckedDirectory(stream.descriptor(), name.c_str(), status);
    if (!opened.descriptor) {
      partial_ = true;
      return;
    }
    // The parent's stream stays open during this call, so one descriptor is held per level and the
    // depth limit also bounds how many are open.
    walk(std::move(opened.descriptor), child, depth + 1, device);
  }

  void offer(const Finding& finding) {
    std::string key = PathGate::normalize(finding.path);
    // The key is recorded before the gate is asked, so a path reached again through overlapping
    // roots is dropped whether it was accepted or refused. The insertion copies the key, which is
    // why it can be moved into the item below.
    if (!offered_.insert(key).second ||
        !PathGate::isSafeInstallerPackageTrashPath(key, home_, sharedRoot_, context_)) {
      return;
    }
    CleanableItem::Parameters parameters{
        .id = ids_.next().uuidString(),
        .name = finding.name,
        .path = std::move(key),
        .bytes = finding.bytes,
        .category = CleanupCategory::installerPackages,
        .appName = std::nullopt,
        .displayTitle = finding.name,
        .whatIsIt =
            std::string(PathGate::isFileOnlyInstallerExtension(finding.extension) ? "Linux "
                                                                                  : "macOS ") +
            Text::uppercased(finding.extension) + " 安装包（不按体积筛选）",
        .ifCleaned = std::string(ifCleanedText),
        .risk = CleanupRisk::caution,
        .parentPath = finding.folder,
        .extraPaths = {},
        .sizeIsLowerBound = finding.sizeIsLowerBound,
        .isDirectory = finding.isDirectory,
    };
    items_.push_back(CleanableItem::make(std::move(parameters), context_));
  }

  const std::string home_;
  const std::optional<std::string>& sharedRoot_;
  const DiskScanBudget& budget_;
  const std::function<bool()>& isCancelled_;
  const PlatformContext& context_;
  MonotonicClock::time_point start_ = MonotonicClock::now();
  std::int64_t entries_ = 0;
  bool stopped_ = false;
  // Only ever goes from false to true, so one gap in any root marks the whole report.
  bool partial_ = false;
  std::unordered_set<std::string> offered_;
  std::vector<CleanableItem> items_;
  UUIDSource ids_;
};

}  // namespace

bool isInstallerPackagePath(std::string_view path) {
  const std::optional<std::string> extension = Detail::pathExtension(path);
  return extension && PathGate::isSupportedInstallerExtension(*extension);
}

DiskScanBudget junkScanBudget() {
  return DiskScanBudget(15'000, 64, 1.5);
}

std::string sharedFolder(const PlatformContext& context) {
  return context.systemPath("/Users/Shared");
}

InstallerPackageScanResult scanReport(std::string_view home,
                                      const std::optional<std::string>& sharedRoot,
                                      const DiskScanBudget& budget,
                                      const std::function<bool()>& isCancelled,
                                      const PlatformContext& context) {
  // The temporary lives until run has returned, so the references it holds to these parameters
  // stay valid throughout.
  return InstallerWalk(home, sharedRoot, budget, isCancelled, context).run();
}

}  // namespace corvane::InstallerPackageScanner
