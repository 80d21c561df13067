/*
 * Maps programs to the desktop entries that start them and keeps that map current. A query takes
 * the mutex, compares the recorded folder times with the disk and rebuilds when they differ:
 * FolderWalk collects the entry files of each folder, each file is parsed, its program is resolved
 * to a path without links, and the best-ranked entry per program stays. The walk also records the
 * folders it enters, which the next comparison checks. The static functions at the end derive
 * folder lists from the environment and hand out shared indexes, so that a built index is reused
 * between callers.
 */
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <unistd.h>
#include <utility>

#include <sys/stat.h>

#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::string_view suffix = ".desktop";
constexpr std::size_t maximumEntryBytes = 1024 * 1024;
// Counted from a configured folder at depth 0; directories below depth 8 are not entered, and the
// file limit applies to each configured folder separately.
constexpr int maximumDepth = 8;
constexpr std::size_t maximumFiles = 20000;

// Nothing for a missing path or one that is not a directory, so a folder that appears or vanishes
// compares as changed. 5 s and 7 ns give 5000000007.
std::optional<long long> folderTime(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
}

struct DirectoryCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

// Sorted because readdir promises no order, and the order decides ties in rank and the sequence of
// applications(). A folder that cannot be opened gives an empty list.
std::vector<std::string> sortedNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, DirectoryCloser> stream(::opendir(folder.c_str()));
  if (!stream) {
    return names;
  }
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct EntryFile {
  std::string id;
  std::string path;
};

// Collects the entry files below `folder` and notes every folder it reads with its time.
class FolderWalk {
 public:
  explicit FolderWalk(std::map<std::string, std::optional<long long>, std::less<>>& times)
      : times_(times) {}

  void walk(const std::string& folder, const std::string& idPrefix, int depth) {
    struct stat info {};
    // The device and inode pair identifies a folder however it is reached, so a symbolic link back
    // to a parent ends here instead of recursing.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        !visited_.emplace(info.st_dev, info.st_ino).second) {
      return;
    }
    // Taken before the names are read, so a change during the listing leaves a newer time on disk
    // and triggers another rebuild.
    times_.insert_or_assign(folder, folderTime(folder));
    for (const std::string& name : sortedNames(folder)) {
      if (files.size() >= maximumFiles) {
        return;
      }
      const std::string path = Path::appendingComponent(folder, name);
      struct stat child {};
      // stat follows links, so a linked entry file counts like a plain one and a dangling link is
      // skipped.
      if (::stat(path.c_str(), &child) != 0) {
        continue;
      }
      if (S_ISDIR(child.st_mode) && depth < maximumDepth) {
        // The subfolder becomes part of the id: "kde/konsole.desktop" is found with the prefix
        // "kde-" and gets the id "kde-konsole".
        walk(path, idPrefix + name + "-", depth + 1);
      } else if (S_ISREG(child.st_mode) && name.size() > suffix.size() && name.ends_with(suffix)) {
        files.push_back({idPrefix + name.substr(0, name.size() - suffix.size()), path});
      }
    }
  }

  std::vector<EntryFile> files;

 private:
  std::map<std::string, std::optional<long long>, std::less<>>& times_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

// Empty and relative entries are dropped: "/a::b:/c" gives "/a" and "/c".
std::vector<std::string> absoluteEntries(std::string_view list) {
  std::vector<std::string> entries;
  while (true) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      entries.push_back(Path::standardize(entry));
    }
    if (colon == std::string_view::npos) {
      return entries;
    }
    list.remove_prefix(colon + 1);
  }
}

// Keeps unset apart from empty, which matters for PATH: unset selects the default folders, empty
// gives none.
std::optional<std::string_view> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string_view(value);
}

}  // namespace

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::string> folders,
                                     std::vector<std::string> searchPath)
    : folders_(std::move(folders)), searchPath_(std::move(searchPath)) {}

std::optional<DesktopEntry> DesktopEntryIndex::entryForExecutable(
    std::string_view executable) const {
  std::lock_guard lock(mutex_);
  refreshIfChanged();
  const auto found = byProgram_.find(executable);
  if (found == byProgram_.end()) {
    return std::nullopt;
  }
  return found->second.entry;
}

std::vector<DesktopEntryIndex::Application> DesktopEntryIndex::applications() const {
  std::lock_guard lock(mutex_);
  refreshIfChanged();
  return applications_;
}

// Every query pays one stat per recorded folder; the entry files are read again only after a
// difference.
void DesktopEntryIndex::refreshIfChanged() const {
  if (!built_ || currentTimes() != times_) {
    rebuild();
  }
}

std::size_t DesktopEntryIndex::buildCount() const {
  std::lock_guard lock(mutex_);
  return buildCount_;
}

DesktopEntryIndex::FolderTimes DesktopEntryIndex::currentTimes() const {
  FolderTimes times;
  for (const auto& [folder, time] : times_) {
    times.emplace(folder, folderTime(folder));
  }
  return times;
}

void DesktopEntryIndex::rebuild() const {
  times_.clear();
  byProgram_.clear();
  applications_.clear();
  std::set<std::string, std::less<>> seenIds;
  std::size_t sequence = 0;
  for (const std::string& folder : folders_) {
    // Recorded even when the folder is missing, so that its later creation is noticed.
    times_.emplace(folder, folderTime(folder));
    FolderWalk walk(times_);
    walk.walk(folder, "", 0);
    for (EntryFile& file : walk.files) {
      // The id is claimed before the file is read, so an unreadable, invalid or Hidden entry still
      // masks the same id in later folders.
      if (!seenIds.insert(file.id).second) {
        continue;  // hidden by the same id in a more important folder
      }
      const Result<std::string> text = FileSystem::readRegularFile(file.path, maximumEntryBytes);
      if (!text) {
        continue;
      }
      std::optional<DesktopEntry> entry =
          DesktopEntry::parse(*text, std::move(file.id), std::move(file.path));
      if (!entry || entry->type != "Application") {
        continue;
      }
      const std::optional<std::string> program = entry->program();
      const std::optional<std::string> resolved =
          program ? resolvedProgram(*program) : std::nullopt;
      // Copies the entry, since the index below moves it away.
      if (entry->isVisible()) {
        applications_.push_back({*entry, resolved});
      }
      if (!resolved) {
        continue;
      }
      // Counts what is neither the program nor a field code: "app --new-window %U" has three
      // arguments, less the program and "%U", which leaves 1.
      const std::size_t extraArguments =
          entry->exec.size() - 1 -
          static_cast<std::size_t>(
              std::count_if(entry->exec.begin(), entry->exec.end(),
                            [](const std::string& argument) { return argument.starts_with('%'); }));
      // Tuples compare left to right, so visibility outweighs the argument count. The running
      // sequence makes ranks unique and lets the earlier entry win a tie.
      const auto rank = std::make_tuple(!entry->isVisible(), extraArguments, sequence++);
      const auto known = byProgram_.find(*resolved);
      if (known != byProgram_.end() && known->second.rank <= rank) {
        continue;
      }
      byProgram_.insert_or_assign(*resolved, Indexed{std::move(*entry), rank});
    }
  }
  built_ = true;
  ++buildCount_;
}

// Links are resolved so that the result matches the link-free path given to entryForExecutable. A
// relative path with a slash has no known base and gives nothing.
std::optional<std::string> DesktopEntryIndex::resolvedProgram(const std::string& program) const {
  if (program.find('/') != std::string::npos) {
    if (program.front() != '/' || !FileSystem::exists(program)) {
      return std::nullopt;
    }
    return FileSystem::resolvingSymlinks(program);
  }
  for (const std::string& folder : searchPath_) {
    const std::string candidate = Path::appendingComponent(folder, program);
    struct stat info {};
    // The file type is checked too, because a directory can also pass the X_OK test.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return FileSystem::resolvingSymlinks(candidate);
    }
  }
  return std::nullopt;
}

std::vector<std::string> DesktopEntryIndex::applicationFolders(
    const PlatformContext& context, std::optional<std::string_view> dataDirs) {
  std::vector<std::string> folders{Path::appendingComponent(context.dataHome, "applications")};
  const std::string_view list =
      dataDirs && !dataDirs->empty() ? *dataDirs : "/usr/local/share:/usr/share";
  for (const std::string& folder : absoluteEntries(list)) {
    // The user's own entries (Flatpak's user exports) lie in the home, never under the root.
    const std::string relative = Path::appendingComponent(folder, "applications");
    std::string applications = Path::isEqualOrUnder(relative, context.homeDirectory)
                                   ? relative
                                   : context.systemPath(relative);
    // Keeps the first, more important position when the data folder is also listed in
    // XDG_DATA_DIRS.
    if (std::find(folders.begin(), folders.end(), applications) == folders.end()) {
      folders.push_back(std::move(applications));
    }
  }
  return folders;
}

std::vector<std::string> DesktopEntryIndex::searchFolders(std::optional<std::string_view> path) {
  return absoluteEntries(path ? *path : "/usr/local/bin:/usr/bin:/bin");
}

const std::shared_ptr<const DesktopEntryIndex>& DesktopEntryIndex::shared() {
  static const std::shared_ptr<const DesktopEntryIndex> index =
      std::make_shared<const DesktopEntryIndex>(
          applicationFolders(PlatformContext::shared(), environmentValue("XDG_DATA_DIRS")),
          searchFolders(environmentValue("PATH")));
  return index;
}

std::shared_ptr<const DesktopEntryIndex> DesktopEntryIndex::forContext(
    const PlatformContext& context) {
  std::vector<std::string> folders = applicationFolders(context, environmentValue("XDG_DATA_DIRS"));
  const std::shared_ptr<const DesktopEntryIndex>& own = shared();
  // folders_ is const, so it can be read here without that index's mutex.
  if (folders == own->folders_) {
    return own;
  }
  static std::mutex mutex;
  static std::map<std::vector<std::string>, std::shared_ptr<const DesktopEntryIndex>> indexes;
  std::lock_guard lock(mutex);
  // The key is a copy of the list, which leaves `folders` free to be moved into the new index. The
  // map keeps each index until the process ends, with the PATH read at its creation.
  std::shared_ptr<const DesktopEntryIndex>& index = indexes[folders];
  if (!index) {
    index = std::make_shared<const DesktopEntryIndex>(std::move(folders),
                                                      searchFolders(environmentValue("PATH")));
  }
  return index;
}

}  // namespace corvane
