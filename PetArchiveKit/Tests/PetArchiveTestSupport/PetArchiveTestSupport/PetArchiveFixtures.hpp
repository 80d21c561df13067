// Fixture files for the archive tests: ZIP archives written with libzip, byte patches of what was
// written, and image files that hold only a header.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace corvane::testing {

class ZipFixture {
 public:
  explicit ZipFixture(std::string path) : path_(std::move(path)) {}

  // A file entry; `mode` (a full st_mode) becomes its Unix attributes when given.
  ZipFixture& file(std::string name, std::string content, bool stored = false,
                   std::optional<mode_t> mode = std::nullopt);
  ZipFixture& folder(std::string name);
  ZipFixture& link(std::string name, std::string destination);

  // Writes the archive; fails the test on error. Answers its path.
  std::string write();

 private:
  struct Item {
    std::string name;
    std::string content;
    bool stored = false;
    bool isFolder = false;
    std::optional<mode_t> mode;
  };
  std::string path_;
  std::deque<Item> items_;
};

// Replaces the first occurrence of `from` in the file with `to` (same length); fails the test
// when it is missing.
void patchFile(const std::string& path, std::string_view from, std::string_view to);

// Sets the uncompressed size of every entry named `name` in both its local and central header.
void patchUncompressedSize(const std::string& path, std::string_view name, std::uint32_t size);

// A PNG file that holds only its signature and header chunk (33 bytes).
[[nodiscard]] std::string pngHeader(std::uint32_t width, std::uint32_t height);

}  // namespace corvane::testing
