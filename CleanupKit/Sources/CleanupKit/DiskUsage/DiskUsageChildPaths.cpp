#include <algorithm>

#include <CleanupKit/DiskUsage/DiskUsageChildPaths.hpp>

namespace corvane {
namespace {

constexpr char separator = '\0';
constexpr char wholePathMark = '/';

// The name of `path` in `folder`; empty when `path` is not a direct child of `folder`.
std::string_view nameIn(std::string_view folder, std::string_view path) {
  if (folder.empty() || !path.starts_with(folder)) {
    return {};
  }
  std::string_view rest = path.substr(folder.size());
  if (folder != "/") {
    if (!rest.starts_with('/')) {
      return {};
    }
    rest.remove_prefix(1);
  }
  return rest.find('/') == std::string_view::npos ? rest : std::string_view();
}

// The folder of `path` as the list stores it: "/" for a child of the root, nothing for a path
// without a slash.
std::string_view folderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return {};
  }
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

DiskUsageChildPaths::Iterator::Iterator(std::string_view encoded, std::size_t position)
    : encoded_(encoded), position_(position) {
  if (position_ < encoded_.size()) {
    decode();
  }
}

DiskUsageChildPaths::Iterator& DiskUsageChildPaths::Iterator::operator++() {
  position_ = entryEnd_;
  if (position_ < encoded_.size()) {
    decode();
  }
  return *this;
}

void DiskUsageChildPaths::Iterator::decode() {
  entryEnd_ = std::min(encoded_.find(separator, position_ + 1), encoded_.size());
  const std::string_view entry = encoded_.substr(position_ + 1, entryEnd_ - position_ - 1);
  if (entry.front() == wholePathMark) {
    path_.assign(entry.substr(1));
    return;
  }
  const std::string_view folder = encoded_.substr(0, encoded_.find(separator));
  path_.assign(folder);
  if (folder != "/") {
    path_.push_back('/');
  }
  path_.append(entry);
}

DiskUsageChildPaths::DiskUsageChildPaths(std::initializer_list<std::string_view> paths) {
  for (const std::string_view path : paths) {
    push_back(path);
  }
}

DiskUsageChildPaths::DiskUsageChildPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    push_back(path);
  }
}

void DiskUsageChildPaths::push_back(std::string_view path) {
  if (encoded_.empty()) {
    encoded_.assign(folderOf(path));
  }
  const std::string_view name =
      nameIn(std::string_view(encoded_).substr(0, encoded_.find(separator)), path);
  encoded_.push_back(separator);
  if (name.empty()) {
    encoded_.push_back(wholePathMark);
    encoded_.append(path);
  } else {
    encoded_.append(name);
  }
}

std::size_t DiskUsageChildPaths::size() const {
  return static_cast<std::size_t>(std::count(encoded_.begin(), encoded_.end(), separator));
}

std::string DiskUsageChildPaths::operator[](std::size_t position) const {
  Iterator found = begin();
  for (; position > 0; --position) {
    ++found;
  }
  return *found;
}

DiskUsageChildPaths::Iterator DiskUsageChildPaths::begin() const {
  return {encoded_, std::min(encoded_.find(separator), encoded_.size())};
}

bool operator==(const DiskUsageChildPaths& a, const DiskUsageChildPaths& b) {
  // Equal lists are usually encoded alike; a list that lost its first entries may keep another
  // folder than one built from the rest.
  return a.encoded_ == b.encoded_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const DiskUsageChildPaths& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace corvane
