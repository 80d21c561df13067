/*
 * Keeps a running CRC-32 by folding in one byte per lookup in a table built at compile time, so
 * data fed in several chunks gives the same value as one call.
 */
#include "PetArchiveKit/Crc32.hpp"

#include <array>

namespace corvane {
namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < 256; ++index) {
    std::uint32_t value = index;
    for (int bit = 0; bit < 8; ++bit) {
      // The reflected form consumes the lowest bit first, so the polynomial is xored in when that
      // bit was set.
      value = (value & 1U) != 0 ? (value >> 1) ^ 0xEDB88320U : value >> 1;
    }
    table[index] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> table = makeTable();

}  // namespace

void Crc32::update(std::string_view bytes) {
  std::uint32_t state = state_;
  for (const char byte : bytes) {
    state = table[(state ^ static_cast<unsigned char>(byte)) & 0xFFU] ^ (state >> 8);
  }
  state_ = state;
}

}  // namespace corvane
