/*
 * Classifies the raw bytes of an access list without calling an ACL library. The length and
 * version are settled first, then the tags decide the verdict.
 */
#include <cstdint>

#include <UninstallHelperCore/Detail/PosixAccessList.hpp>

namespace corvane::Detail::PosixAccessList {
namespace {

constexpr std::uint32_t version = 2;
constexpr std::size_t headerSize = 4;
constexpr std::size_t entrySize = 8;

enum Tag : std::uint16_t {
  userObject = 0x01,
  user = 0x02,
  groupObject = 0x04,
  group = 0x08,
  mask = 0x10,
  other = 0x20,
};

// The caller keeps `offset + width` within `bytes`. The cast to unsigned char stops a byte such as
// 0x80 from being sign-extended over the higher bits.
std::uint32_t littleEndian(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t index = 0; index < width; ++index) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + index]))
             << (8 * index);
  }
  return value;
}

}  // namespace

Verdict classify(std::string_view bytes) {
  // The length test runs first, so the version read stays in bounds. Three entries make 4 + 3 * 8
  // = 28 bytes, which passes; 30 does not.
  if (bytes.size() <= headerSize || (bytes.size() - headerSize) % entrySize != 0 ||
      littleEndian(bytes, 0, 4) != version) {
    return Verdict::malformed;
  }
  for (std::size_t offset = headerSize; offset < bytes.size(); offset += entrySize) {
    switch (littleEndian(bytes, offset, 2)) {
      case userObject:
      case groupObject:
      case other:
        break;
      case user:
      case group:
      case mask:
        return Verdict::extended;
      default:
        return Verdict::malformed;
    }
  }
  return Verdict::minimal;
}

}  // namespace corvane::Detail::PosixAccessList
