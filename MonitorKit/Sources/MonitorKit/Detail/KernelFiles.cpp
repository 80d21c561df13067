/*
 * Reads small files and folder listings into plain values, giving an empty result on failure
 * instead of an error. The readers build on one another: integer parses what trimmedText cuts out
 * of text, and numberedNames filters and reorders the list from names.
 */
#include <algorithm>
#include <charconv>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::KernelFiles {

std::optional<std::string> text(const std::string& path) {
  Result<std::string> content = FileSystem::readFile(path);
  if (!content) {
    return std::nullopt;
  }
  return std::move(*content);
}

std::optional<std::string> trimmedText(const std::string& path) {
  const std::optional<std::string> content = text(path);
  if (!content) {
    return std::nullopt;
  }
  const std::string_view whole = *content;
  // Without a NUL, find returns npos and substr keeps the whole content.
  const std::string_view value = KernelText::trimmed(whole.substr(0, whole.find('\0')));
  if (value.empty()) {
    return std::nullopt;
  }
  return std::string(value);
}

std::string displayText(std::string_view value) {
  return KernelText::repairedUtf8(value.substr(0, value.find('\0')));
}

std::optional<std::int64_t> integer(const std::string& path) {
  const std::optional<std::string> content = trimmedText(path);
  if (!content) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const char* const end = content->data() + content->size();
  const auto [stop, error] = std::from_chars(content->data(), end, value);
  // The number must fill the whole text: "42 kB" stops after the 2 and gives nothing, as does a
  // value too large for 64 bits.
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> result =
      FileSystem::contentsOfDirectory(folder).valueOr(std::vector<std::string>{});
  // Byte order puts "hwmon10" before "hwmon2"; numberedNames sorts by value instead.
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<NumberedName> numberedNames(const std::string& folder, std::string_view prefix,
                                        std::string_view suffix) {
  std::vector<NumberedName> result;
  for (std::string& name : names(folder)) {
    std::string_view middle = name;
    if (!middle.starts_with(prefix) || !middle.ends_with(suffix) ||
        middle.size() <= prefix.size() + suffix.size()) {
      continue;
    }
    middle = middle.substr(prefix.size(), middle.size() - prefix.size() - suffix.size());
    std::uint32_t number = 0;
    const auto [stop, error] =
        std::from_chars(middle.data(), middle.data() + middle.size(), number);
    if (error == std::errc() && stop == middle.data() + middle.size()) {
      // `middle` views into `name`, so the move comes after its last use.
      result.push_back({number, std::move(name)});
    }
  }
  // Equal numbers, as in "temp01" and "temp1", stay in byte order.
  std::stable_sort(result.begin(), result.end(), [](const NumberedName& a, const NumberedName& b) {
    return a.number < b.number;
  });
  return result;
}

}  // namespace corvane::KernelFiles
