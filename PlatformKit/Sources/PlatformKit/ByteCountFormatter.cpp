#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <PlatformKit/ByteCountFormatter.hpp>

namespace corvane::ByteCountFormatter {
namespace {

struct Unit {
  std::string_view name;
  int decimals;
};

constexpr std::array<Unit, 6> units = {{
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

std::string withoutTrailingZeros(std::string number) {
  if (number.find('.') == std::string::npos) {
    return number;
  }
  while (number.back() == '0') {
    number.pop_back();
  }
  if (number.back() == '.') {
    number.pop_back();
  }
  return number;
}

// Always with a full stop: printf would take the separator from the C locale.
std::string fixed(double value, int decimals) {
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return withoutTrailingZeros(std::string(buffer, written.ptr));
}

}  // namespace

std::string string(std::int64_t bytes, CountStyle style, Language language) {
  const bool english = language == Language::english;
  if (bytes == 0) {
    return english ? "Zero KB" : "零 KB";
  }
  // The magnitude as unsigned so the most negative count has one too.
  const std::uint64_t magnitude =
      bytes < 0 ? ~static_cast<std::uint64_t>(bytes) + 1 : static_cast<std::uint64_t>(bytes);
  const std::string sign = bytes < 0 ? "-" : "";
  const double base = style == CountStyle::file ? 1000.0 : 1024.0;
  if (static_cast<double>(magnitude) < base) {
    const char* word = !english ? " 字节" : magnitude == 1 ? " byte" : " bytes";
    return sign + std::to_string(magnitude) + word;
  }
  double value = static_cast<double>(magnitude) / base;
  for (std::size_t index = 0; index < units.size(); ++index) {
    const Unit& unit = units[index];
    const double scale = std::pow(10.0, unit.decimals);
    const double rounded = std::round(value * scale) / scale;
    // A value that rounds up to a whole next unit is shown in that unit ("1 MB", not "1000 KB").
    if (rounded < base || index + 1 == units.size()) {
      return sign + fixed(rounded, unit.decimals) + " " + std::string(unit.name);
    }
    value /= base;
  }
  return sign + fixed(value, 2) + " EB";
}

std::string clampedString(std::uint64_t bytes, CountStyle style, Language language) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return string(static_cast<std::int64_t>(std::min(bytes, largest)), style, language);
}

}  // namespace corvane::ByteCountFormatter
