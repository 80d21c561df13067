// A fresh folder for one test, removed with everything in it when the object goes away.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

namespace corvane::testing {

class TemporaryDirectory {
 public:
  // A private folder under $TMPDIR (else /tmp). Its path has links resolved, so tests can compare
  // resolved paths with it directly.
  TemporaryDirectory();
  TemporaryDirectory(TemporaryDirectory&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  // A folder owned by `UnprivilegedChild::uid` that such a child can reach: under $TMPDIR when
  // every folder above it is searchable by others, else under /tmp.
  [[nodiscard]] static TemporaryDirectory forUnprivilegedUser();
  // A private folder "/tmp/" + `prefix` + six random characters, for fixtures whose paths must not
  // name the product (the test command's $TMPDIR does).
  [[nodiscard]] static TemporaryDirectory withoutProductName(std::string_view prefix);

  [[nodiscard]] const std::string& path() const { return path_; }
  // path() + "/" + relative.
  [[nodiscard]] std::string operator/(std::string_view relative) const;

  // Fixture helpers; each creates missing parent folders and fails the test on error.
  std::string makeFolder(std::string_view relative, mode_t mode = 0755) const;
  std::string writeFile(std::string_view relative, std::string_view content = {},
                        mode_t mode = 0644) const;
  std::string makeLink(std::string_view relative, std::string_view destination) const;

 private:
  explicit TemporaryDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace corvane::testing
