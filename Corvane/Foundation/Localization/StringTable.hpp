// One language's table of interface texts, keyed by dotted keys ("route.cleanup"). The file form
// is one entry per line, `"key" = "value";`, with `//` and `/* */` comments, so entries added by
// different people never touch each other's lines.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Expected.hpp>

namespace corvane {

struct StringTableError {
  std::size_t line = 0;  // 1-based
  std::string message;
};

class StringTable {
 public:
  StringTable() = default;

  // Parses a table. Escapes \" \\ \n \t and \r are understood; any other escape, an unclosed
  // text, a missing "=" or ";", and a key given twice are errors, so a broken table never ships
  // silently.
  [[nodiscard]] static Expected<StringTable, StringTableError> parse(std::string_view text);

  // The text for `key`, or nothing when the table has no entry.
  [[nodiscard]] const std::string* find(std::string_view key) const;

  [[nodiscard]] std::vector<std::string> keys() const;
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace corvane
