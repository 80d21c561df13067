/*
 * Splits and trims line-based text, reads numbers from it and repairs broken UTF-8. trimmed() and
 * fields() return views into the caller's text, which must outlive them. The number functions
 * share one helper that accepts a text only when all of it was parsed, while repairedUtf8() copies
 * ASCII itself and has the other bytes measured by validSequenceLength().
 */
#include <charconv>
#include <cmath>

#include <PlatformKit/KernelText.hpp>

namespace corvane::KernelText {
namespace {

constexpr std::string_view blanks = " \t\r\n";
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// `options` goes on to from_chars: a base for integers, a format for floating point.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text, auto&&... options) {
  Number value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, options...);
  // "12kB" parses as 12 but stops at the "k", so it yields nothing; a value too large for the type
  // sets `error`.
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0 with `consumed` set to the
// length of the maximal invalid prefix to replace.
std::size_t validSequenceLength(std::string_view bytes, std::size_t& consumed) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte has a narrower range: after E0 and F0 it rules out overlong forms,
    // after ED surrogates, and after F4 values above U+10FFFF.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    consumed = 1;
    return 0;
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (index >= bytes.size()) {
      // Input cut short: E2 82 at the end is one invalid prefix of two bytes and gets a single
      // replacement.
      consumed = index;
      return 0;
    }
    const auto next = static_cast<unsigned char>(bytes[index]);
    if (next < low || next > high) {
      // The offending byte is left for the next round: in E2 41 only E2 is replaced and the "A" is
      // kept.
      consumed = index;
      return 0;
    }
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t position = 0;
  while ((position = line.find_first_not_of(" \t", position)) != std::string_view::npos) {
    const std::size_t end = line.find_first_of(" \t", position);
    // On the last field `end` is npos, and substr() cuts the oversized length to the rest of the
    // line.
    result.push_back(line.substr(position, end - position));
    if (end == std::string_view::npos) {
      break;
    }
    position = end;
  }
  return result;
}

std::optional<std::uint64_t> unsignedNumber(std::string_view text) {
  return wholeNumber<std::uint64_t>(text, 10);
}

std::optional<std::uint64_t> hexadecimalNumber(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  return wholeNumber<std::uint64_t>(text, 16);
}

std::optional<double> decimalNumber(std::string_view text) {
  // The fixed format stops at an exponent, so "1e5" is refused as not wholly parsed.
  const std::optional<double> value = wholeNumber<double>(text, std::chars_format::fixed);
  // from_chars also accepts "inf" and "nan", which are refused here.
  if (!value || !std::isfinite(*value)) {
    return std::nullopt;
  }
  return value;
}

std::string repairedUtf8(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  while (!bytes.empty()) {
    if (static_cast<unsigned char>(bytes[0]) < 0x80) {
      result += bytes[0];
      bytes.remove_prefix(1);
      continue;
    }
    std::size_t consumed = 0;
    if (const std::size_t length = validSequenceLength(bytes, consumed); length > 0) {
      result.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    } else {
      result.append(replacementCharacter);
      bytes.remove_prefix(consumed);
    }
  }
  return result;
}

}  // namespace corvane::KernelText
