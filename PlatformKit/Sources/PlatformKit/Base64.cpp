/*
 * Converts bytes to padded Base64 text and back, taking three bytes and four symbols at a time
 * through a 24-bit group. Empty input gives an empty result in both directions.
 */
#include <algorithm>

#include <PlatformKit/Base64.hpp>

namespace corvane::Base64 {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The position in the alphabet is the symbol's value. '=' isn't in it, so padding in the wrong
// place fails like a foreign symbol.
int sextet(char symbol) {
  const size_t position = alphabet.find(symbol);
  return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string encode(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 = 2 groups, 8 symbols.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t index = 0; index < bytes.size(); index += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - index);
    // Missing bytes stay zero in the group: the single byte 0x4D gives the values 19 and 16, hence
    // "TQ==".
    std::uint32_t group = static_cast<std::uint32_t>(bytes[index]) << 16;
    if (count > 1) {
      group |= static_cast<std::uint32_t>(bytes[index + 1]) << 8;
    }
    if (count > 2) {
      group |= bytes[index + 2];
    }
    text += alphabet[(group >> 18) & 0x3F];
    text += alphabet[(group >> 12) & 0x3F];
    text += count > 1 ? alphabet[(group >> 6) & 0x3F] : '=';
    text += count > 2 ? alphabet[group & 0x3F] : '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t index = 0; index < text.size(); index += 4) {
    const bool last = index + 4 == text.size();
    const size_t padding = last ? (text[index + 3] == '=') + (text[index + 2] == '=') : 0;
    // Catches a '=' followed by a symbol, as in "AB=C".
    if (padding == 1 && text[index + 2] == '=') {
      return std::nullopt;
    }
    std::uint32_t group = 0;
    for (size_t offset = 0; offset < 4; ++offset) {
      const char symbol = text[index + offset];
      // Padding adds zero bits, so the real bytes keep their places in the group.
      const int value = offset >= 4 - padding ? 0 : sextet(symbol);
      if (value < 0) {
        return std::nullopt;
      }
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    }
    if (padding < 1) {
      bytes.push_back(static_cast<std::uint8_t>(group));
    }
  }
  return bytes;
}

}  // namespace corvane::Base64
