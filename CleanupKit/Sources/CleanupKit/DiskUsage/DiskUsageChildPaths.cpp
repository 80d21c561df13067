/*
 * Packs a list of paths into one text and rebuilds them on reading. The first path added fixes the
 * folder at the front; push_back then appends a NUL and either a bare name or a marked whole path,
 * so "/a/b", "/a/c" and "/d" become /a, NUL, b, NUL, c, NUL, //d. An iterator stands on the NUL
 * before its entry and decodes into its own string while viewing the buffer, so the list must
 * outlive it and must not change under it.
 */
#include <algorithm>
#include <cstring>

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
  // The slash test keeps "/ab/c" from passing as a child of "/a"; the root is excepted because its
  // own text already ends in the slash.
  if (folder != "/") {
    if (!rest.starts_with('/')) {
      return {};
    }
    rest.remove_prefix(1);
  }
  // A further slash means a deeper descendant, and an empty rest, as for "/a/" in "/a", also reads
  // as no child.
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
    : encoded_(encoded), folder_(encoded.substr(0, encoded.find(separator))), position_(position) {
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
  // position_ is on the entry's NUL; the last entry has none after it, so npos is cut to the
  // text's end.
  entryEnd_ = std::min(encoded_.find(separator, position_ + 1), encoded_.size());
  const std::string_view entry = encoded_.substr(position_ + 1, entryEnd_ - position_ - 1);
  // An entry holds at least one character and a name never starts with a slash, so the first
  // character tells the two forms apart.
  if (entry.front() == wholePathMark) {
    path_.assign(entry.substr(1));
    // Zero makes the next named entry write the folder again, as the whole path has overwritten
    // it.
    folderLength_ = 0;
    return;
  }
  // The folder stays in place from one child to the next; only the name is replaced.
  if (folderLength_ == 0) {
    path_.assign(folder_);
    if (folder_ != "/") {
      path_.push_back('/');
    }
    folderLength_ = path_.size();
  }
  path_.resize(folderLength_);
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
  if (empty()) {
    // A path without a slash adds nothing here, yet the NUL below makes the list non-empty, so the
    // folder stays empty and later paths are kept whole.
    encoded_.append(folderOf(path));
  }
  const std::string_view encoded = encoded_.view();
  const std::string_view name = nameIn(encoded.substr(0, encoded.find(separator)), path);
  encoded_.append(std::string_view(&separator, 1));
  if (name.empty()) {
    encoded_.append(std::string_view(&wholePathMark, 1));
    encoded_.append(path);
  } else {
    encoded_.append(name);
  }
}

std::size_t DiskUsageChildPaths::size() const {
  const std::string_view encoded = encoded_.view();
  return static_cast<std::size_t>(std::count(encoded.begin(), encoded.end(), separator));
}

std::string DiskUsageChildPaths::operator[](std::size_t position) const {
  Iterator found = begin();
  for (; position > 0; --position) {
    ++found;
  }
  return *found;
}

DiskUsageChildPaths::Iterator DiskUsageChildPaths::begin() const {
  const std::string_view encoded = encoded_.view();
  // An empty list has no NUL, so begin lands on end.
  return {encoded, std::min(encoded.find(separator), encoded.size())};
}

bool operator==(const DiskUsageChildPaths& a, const DiskUsageChildPaths& b) {
  // Equal lists are usually encoded alike; a list that lost its first entries may keep another
  // folder than one built from the rest.
  return a.encoded_.view() == b.encoded_.view() ||
         std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const DiskUsageChildPaths& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

DiskUsageChildPaths::Buffer::Buffer(const Buffer& other) {
  const std::string_view text = other.view();
  if (!text.empty()) {
    storage_ = std::make_unique_for_overwrite<char[]>(headerSize + text.size());
    setHeader({text.size(), text.size()});
    std::memcpy(data(), text.data(), text.size());
  }
}

DiskUsageChildPaths::Buffer& DiskUsageChildPaths::Buffer::operator=(const Buffer& other) {
  if (this != &other) {
    *this = Buffer(other);
  }
  return *this;
}

std::string_view DiskUsageChildPaths::Buffer::view() const {
  return storage_ ? std::string_view(storage_.get() + headerSize, header().size)
                  : std::string_view();
}

void DiskUsageChildPaths::Buffer::append(std::string_view text) {
  if (text.empty()) {
    return;
  }
  Header current = header();
  const std::size_t wanted = current.size + text.size();
  if (wanted > current.capacity) {
    // Doubling keeps repeated appends from copying the text each time: from capacity 10, a wanted
    // length of 11 gets 20 and one of 25 gets 25.
    const std::size_t capacity = std::max(wanted, 2 * current.capacity);
    std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(headerSize + capacity);
    if (storage_) {
      std::memcpy(grown.get() + headerSize, storage_.get() + headerSize, current.size);
    }
    // Frees the old block, so `text` must not lie inside it.
    storage_ = std::move(grown);
    current.capacity = capacity;
  }
  std::memcpy(data() + current.size, text.data(), text.size());
  current.size = wanted;
  setHeader(current);
}

void DiskUsageChildPaths::Buffer::shrinkTo(std::size_t size) {
  if (storage_) {
    setHeader({size, header().capacity});
  }
}

DiskUsageChildPaths::Buffer::Header DiskUsageChildPaths::Buffer::header() const {
  // Without storage the header reads 0 and 0, which makes the first append allocate.
  Header stored;
  if (storage_) {
    std::memcpy(&stored, storage_.get(), headerSize);
  }
  return stored;
}

void DiskUsageChildPaths::Buffer::setHeader(const Header& header) {
  std::memcpy(storage_.get(), &header, headerSize);
}

}  // namespace corvane
