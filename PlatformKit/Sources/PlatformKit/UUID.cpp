/*
 * Makes, parses and prints 16-byte identifiers. Random bytes pass through fromRandomBytes, which
 * stamps the version and variant, whereas fromString keeps the parsed bytes as they are and so
 * accepts identifiers of other versions.
 */
#include <cstdlib>

#include <openssl/rand.h>

#include <PlatformKit/UUID.hpp>

namespace corvane {
namespace {

constexpr std::array<std::size_t, 4> dashPositions = {8, 13, 18, 23};

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'a' && digit <= 'f') {
    return digit - 'a' + 10;
  }
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  return -1;
}

}  // namespace

UUID::UUID() {
  Bytes random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
    // Without a working random source no identifier can be trusted to be unique.
    std::abort();
  }
  *this = fromRandomBytes(random);
}

UUID UUID::fromRandomBytes(Bytes bytes) {
  // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10, the
  // variant: FF turns into 4F and BF. The other 122 bits stay random.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
  if (text.size() != 36) {
    return std::nullopt;
  }
  Bytes bytes{};
  std::size_t byteIndex = 0;
  for (std::size_t position = 0; position < text.size();) {
    // Each group has an even number of digits, so the pairs read below end exactly at a dash
    // position. A dash anywhere else fails as a hex digit.
    if (position == dashPositions[0] || position == dashPositions[1] ||
        position == dashPositions[2] || position == dashPositions[3]) {
      if (text[position] != '-') {
        return std::nullopt;
      }
      ++position;
      continue;
    }
    const int high = hexValue(text[position]);
    const int low = position + 1 < text.size() ? hexValue(text[position + 1]) : -1;
    if (high < 0 || low < 0 || byteIndex >= bytes.size()) {
      return std::nullopt;
    }
    bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
    position += 2;
  }
  return UUID(bytes);
}

std::string UUID::uuidString() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t index = 0; index < bytes_.size(); ++index) {
    // Two digits per byte put these dashes at text positions 8, 13, 18 and 23, the ones fromString
    // expects.
    if (index == 4 || index == 6 || index == 8 || index == 10) {
      text += '-';
    }
    text += digits[bytes_[index] >> 4];
    text += digits[bytes_[index] & 0x0F];
  }
  return text;
}

}  // namespace corvane
