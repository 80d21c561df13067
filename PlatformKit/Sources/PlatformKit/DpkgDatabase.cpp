/*
 * Turns dpkg's status records and file lists into two maps, packages by name and owners by path,
 * and answers lookups from them. Status text passes line by line through StatusReader, which hands
 * a record on only when a blank line or finish() ends it, so whoever feeds it must call finish()
 * after the last line. read() fills the packages first, because a list is read only for a package
 * already known. current() shares one immutable database per admin folder behind a mutex, while
 * ownersOfFiles() searches the lists directly and uses neither the maps nor the cache.
 */
#include <algorithm>
#include <charconv>
#include <functional>
#include <mutex>

#include <sys/stat.h>

#include <PlatformKit/DpkgDatabase.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::size_t maximumStatusBytes = 256 * 1024 * 1024;
constexpr std::size_t maximumListBytes = 64 * 1024 * 1024;
constexpr std::string_view listSuffix = ".list";
constexpr std::string_view optFolder = "/opt/";

// The third word of Status: "install ok installed".
bool filesArePresent(std::string_view status) {
  // Only the word after the last space counts: "deinstall ok config-files" gives "config-files",
  // which is not among the states below, so a package with just its configuration left is passed
  // over. An empty status matches nothing.
  const std::size_t last = status.rfind(' ');
  const std::string_view state = last == std::string_view::npos ? status : status.substr(last + 1);
  return state == "installed" || state == "unpacked" || state == "half-configured" ||
         state == "triggers-awaited" || state == "triggers-pending";
}

// The whole text has to be digits that fit 64 bits. An empty text, "12 kB" or an overflowing
// number gives 0, not the part that could be read.
std::uint64_t number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::optional<long long> modificationTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  // Seconds and nanoseconds in one number, 5 s and 20 ns being 5'000'000'020, so that two changes
  // within one second can still be told apart.
  return static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
}

}  // namespace

bool DebianPackage::isProtected() const {
  return essential || priority == "required" || priority == "important";
}

namespace {

// A status file's records line by line, each package whose files are on disk handed on as its
// record ends.
class StatusReader {
 public:
  explicit StatusReader(std::function<void(DebianPackage)> found) : found_(std::move(found)) {}

  void line(std::string_view line) {
    // Blank lines have to be dealt with first, since front() below must not be called on an empty
    // line.
    if (KernelText::trimmed(line).empty()) {
      finish();
      return;
    }
    // The first colon splits the field, so "Version: 2:8.1" keeps "2:8.1" as its value.
    const std::size_t colon = line.find(':');
    if (line.front() == ' ' || line.front() == '\t' || colon == std::string_view::npos) {
      return;  // a continuation line of a multi-line field
    }
    const std::string_view key = line.substr(0, colon);
    const std::string_view value = KernelText::trimmed(line.substr(colon + 1));
    if (key == "Package") {
      current_.name = value;
    } else if (key == "Status") {
      status_ = value;
    } else if (key == "Architecture") {
      current_.architecture = value;
    } else if (key == "Version") {
      current_.version = value;
    } else if (key == "Installed-Size") {
      current_.installedSizeKiB = number(value);
    } else if (key == "Priority") {
      current_.priority = value;
    } else if (key == "Essential") {
      current_.essential = value == "yes";
    }
  }

  // Ends the record under way (the last one of a file that has no blank line after it).
  void finish() {
    if (!current_.name.empty() && filesArePresent(status_)) {
      found_(std::move(current_));
    }
    // Reset even when the record was not handed on, or its Status and Essential would carry over
    // into the next one. With the name empty again, several blank lines in a row or a further
    // finish() hand on nothing.
    current_ = DebianPackage{};
    status_.clear();
  }

 private:
  std::function<void(DebianPackage)> found_;
  DebianPackage current_;
  std::string status_;
};

}  // namespace

std::vector<DebianPackage> DpkgDatabase::parseStatus(std::string_view text) {
  std::vector<DebianPackage> packages;
  StatusReader reader([&](DebianPackage package) { packages.push_back(std::move(package)); });
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    reader.line(text.substr(0, end));
    // Without the case for a last line that has no "\n", npos + 1 would wrap to 0, nothing would
    // be removed and the loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  reader.finish();
  return packages;
}

Result<DpkgDatabase> DpkgDatabase::read(const std::string& admin) {
  // Read line by line: a status file of a few megabytes held whole would leave that much free
  // but resident in the reading thread's heap once parsed.
  DpkgDatabase database;
  StatusReader reader([&](DebianPackage package) {
    // The name is copied because the package itself is moved in the next call. Of two records with
    // one name, such as two architectures of a library, the later replaces the earlier here, while
    // parseStatus() keeps both.
    std::string name = package.name;
    database.packages_.insert_or_assign(std::move(name), std::move(package));
  });
  const Status status =
      FileSystem::readLines(Path::appendingComponent(admin, "status"), maximumStatusBytes,
                            [&](std::string_view line) { reader.line(line); });
  if (!status) {
    return Unexpected(status.error());
  }
  reader.finish();
  const std::string info = Path::appendingComponent(admin, "info");
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(info);
  // Without an info folder the packages are still worth having; ownerOf() then finds nothing.
  if (!names) {
    return database;
  }
  // The folder is listed in no particular order and the first list to claim a path keeps it, so
  // sorting makes the owner the same on every read.
  std::sort(names->begin(), names->end());
  for (const std::string& fileName : *names) {
    if (!fileName.ends_with(listSuffix)) {
      continue;
    }
    // "libc6:amd64.list" belongs to the package libc6.
    std::string package = fileName.substr(0, fileName.size() - listSuffix.size());
    package = package.substr(0, package.find(':'));
    if (database.packages_.contains(package)) {
      database.readList(Path::appendingComponent(info, fileName), package);
    }
  }
  return database;
}

void DpkgDatabase::readList(const std::string& file, const std::string& package) {
  // A list that cannot be read owns nothing.
  (void)FileSystem::readLines(file, maximumListBytes, [&](std::string_view path) {
    // Tested before /opt, so "/opt/foo/foo.desktop" is recorded under its own path and not as a
    // folder.
    if (path.ends_with(".desktop")) {
      owners_.try_emplace(std::string(path), package);
    } else if (path.starts_with(optFolder) && path.size() > optFolder.size()) {
      // The search starts behind "/opt/": "/opt/foo/bin/x" has its next slash at 8 and is recorded
      // as "/opt/foo". For "/opt/foo" itself there is no slash and substr() keeps the whole path.
      const std::size_t slash = path.find('/', optFolder.size());
      owners_.try_emplace(std::string(path.substr(0, slash)), package);
    }
  });
}

std::shared_ptr<const DpkgDatabase> DpkgDatabase::current(const std::string& admin) {
  struct Cached {
    std::optional<long long> statusTime;
    std::optional<long long> infoTime;
    std::shared_ptr<const DpkgDatabase> database;
  };
  static std::mutex mutex;
  static std::map<std::string, Cached, std::less<>> cache;
  // Both times are taken before reading, so a change made during read() is newer than what is
  // stored with the result. A missing file has no time, and two missing times compare equal.
  const std::optional<long long> statusTime =
      modificationTime(Path::appendingComponent(admin, "status"));
  const std::optional<long long> infoTime =
      modificationTime(Path::appendingComponent(admin, "info"));
  // Held while reading too: threads that ask at the same moment wait for one result instead of
  // each parsing the files.
  std::lock_guard lock(mutex);
  const auto known = cache.find(admin);
  if (known != cache.end() && known->second.statusTime == statusTime &&
      known->second.infoTime == infoTime) {
    return known->second.database;
  }
  Result<DpkgDatabase> database = read(admin);
  // A failed read is cached as null as well and is tried again only once one of the two times
  // differs.
  std::shared_ptr<const DpkgDatabase> shared =
      database ? std::make_shared<const DpkgDatabase>(std::move(*database)) : nullptr;
  cache.insert_or_assign(admin, Cached{statusTime, infoTime, shared});
  return shared;
}

// The pointer leads into the map, so it must not outlive the database; a caller of current() has
// to keep the shared pointer while using it.
const DebianPackage* DpkgDatabase::package(std::string_view name) const {
  const auto found = packages_.find(name);
  return found == packages_.end() ? nullptr : &found->second;
}

std::optional<std::string> DpkgDatabase::ownerOf(std::string_view path) const {
  const auto found = owners_.find(path);
  if (found == owners_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::set<std::string> DpkgDatabase::ownersOfFiles(const std::string& admin,
                                                  const std::set<std::string>& paths) {
  std::set<std::string> owners;
  const std::string info = Path::appendingComponent(admin, "info");
  const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(info);
  if (!names || paths.empty()) {
    return owners;
  }
  for (const std::string& fileName : *names) {
    if (!fileName.ends_with(listSuffix)) {
      continue;
    }
    const Result<std::string> text =
        FileSystem::readRegularFile(Path::appendingComponent(info, fileName), maximumListBytes);
    // A list that cannot be read counts as empty, and the other lists are still searched.
    std::string_view rest = text ? std::string_view(*text) : std::string_view();
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string path(rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      if (paths.contains(path)) {
        const std::string package = fileName.substr(0, fileName.size() - listSuffix.size());
        // "libc6:amd64" and "libc6:i386" both become "libc6", which the set holds once. One
        // matching path settles the package, so the rest of its list is skipped.
        owners.insert(package.substr(0, package.find(':')));
        break;
      }
    }
  }
  return owners;
}

bool DpkgDatabase::isValidPackageName(std::string_view name) {
  if (name.size() < 2) {
    return false;
  }
  const auto isLowerOrDigit = [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9');
  };
  // "g++" and "libc6" pass; "-x" fails on its first character, "Vim" on its capital and "a" on the
  // length above.
  return isLowerOrDigit(name.front()) && std::all_of(name.begin(), name.end(), [&](char character) {
           return isLowerOrDigit(character) || character == '+' || character == '-' ||
                  character == '.';
         });
}

}  // namespace corvane
