// The paths of a disk usage node's direct children, in the order they were added. A scan keeps
// one list per folder and one entry per kept node, so the list holds the folder's path once and
// each child by its name, all in one buffer: no allocation per child. Reading gives full paths;
// a path that is not a child of the first one's folder is kept whole. A plain value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DiskUsageChildPaths {
 public:
  // Reads the paths one by one. The path it points at is rebuilt in the iterator itself, so it is
  // valid until the iterator moves on (an input iterator).
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    Iterator() = default;

    reference operator*() const { return path_; }
    pointer operator->() const { return &path_; }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator previous = *this;
      ++*this;
      return previous;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.position_ == b.position_;
    }

   private:
    friend class DiskUsageChildPaths;
    Iterator(std::string_view encoded, std::size_t position);
    void decode();

    std::string_view encoded_;
    std::string_view folder_;
    std::size_t position_ = 0;
    std::size_t entryEnd_ = 0;
    std::string path_;
    // The length of the folder and its slash at the start of `path_`; 0 while it is not there.
    std::size_t folderLength_ = 0;
  };

  using iterator = Iterator;
  using const_iterator = Iterator;
  using value_type = std::string;
  using size_type = std::size_t;

  DiskUsageChildPaths() = default;
  DiskUsageChildPaths(std::initializer_list<std::string_view> paths);
  DiskUsageChildPaths(const std::vector<std::string>& paths);  // NOLINT: implicit by design

  void push_back(std::string_view path);
  void clear() { encoded_.shrinkTo(0); }
  // Keeps the entries at whose position (0 first) `keep` says true, in their order.
  template <typename Predicate>
  void keepIf(Predicate keep);

  // Counts the entries: linear in the list's length, as is reading one by position.
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const { return encoded_.view().empty(); }
  [[nodiscard]] std::string operator[](std::size_t position) const;
  [[nodiscard]] std::string front() const { return *begin(); }
  [[nodiscard]] std::string back() const { return (*this)[size() - 1]; }

  [[nodiscard]] Iterator begin() const;
  [[nodiscard]] Iterator end() const { return {encoded_.view(), encoded_.view().size()}; }

  operator std::vector<std::string>() const {  // NOLINT: reads as the list it stands for
    return {begin(), end()};
  }

  friend bool operator==(const DiskUsageChildPaths& a, const DiskUsageChildPaths& b);
  friend bool operator==(const DiskUsageChildPaths& a, const std::vector<std::string>& b);

 private:
  // Text in one allocation that also holds its length and capacity, so that every node, most
  // of which have no children, carries one pointer for the list. A copy is exactly as long as
  // the text; clearing keeps the capacity.
  class Buffer {
   public:
    Buffer() = default;
    Buffer(const Buffer& other);
    Buffer(Buffer&&) noexcept = default;
    Buffer& operator=(const Buffer& other);
    Buffer& operator=(Buffer&&) noexcept = default;
    ~Buffer() = default;

    [[nodiscard]] std::string_view view() const;
    [[nodiscard]] char* data() { return storage_ ? storage_.get() + headerSize : nullptr; }
    void append(std::string_view text);
    // `size` is at most the current length.
    void shrinkTo(std::size_t size);

   private:
    struct Header {
      std::size_t size = 0;
      std::size_t capacity = 0;
    };
    static constexpr std::size_t headerSize = sizeof(Header);

    [[nodiscard]] Header header() const;
    void setHeader(const Header& header);

    std::unique_ptr<char[]> storage_;
  };

  // The folder's path, then each entry after a NUL (which no path holds): a name when the path is
  // that folder's child, else "/" followed by the whole path. Empty while there is no entry.
  Buffer encoded_;
};

template <typename Predicate>
void DiskUsageChildPaths::keepIf(Predicate keep) {
  const std::string_view encoded = encoded_.view();
  const std::size_t folderEnd = encoded.find('\0');
  if (folderEnd == std::string::npos) {
    return;
  }
  std::size_t write = folderEnd;
  std::size_t read = folderEnd;
  char* const text = encoded_.data();
  for (std::size_t position = 0; read < encoded.size(); ++position) {
    const std::size_t next = std::min(encoded.find('\0', read + 1), encoded.size());
    if (keep(position)) {
      // Moves the entry with its leading NUL forward over those left out.
      std::copy(text + read, text + next, text + write);
      write += next - read;
    }
    read = next;
  }
  encoded_.shrinkTo(write == folderEnd ? 0 : write);
}

}  // namespace corvane
