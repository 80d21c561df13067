// Random identifiers for code that makes many in a row, such as a scan naming each of its items:
// the system's cryptographic generator is asked for the bytes of many identifiers at once
// instead of once per identifier. The identifiers are those `UUID()` makes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <PlatformKit/UUID.hpp>

namespace corvane {

class UUIDSource {
 public:
  UUIDSource() = default;
  // A copy would hand out the same identifiers as the original.
  UUIDSource(const UUIDSource&) = delete;
  UUIDSource& operator=(const UUIDSource&) = delete;
  ~UUIDSource();

  // A fresh random version 4 identifier. Not for concurrent calls: one source per thread.
  [[nodiscard]] UUID next();

 private:
  static constexpr std::size_t idsPerDraw = 64;
  std::array<std::uint8_t, sizeof(UUID::Bytes) * idsPerDraw> pool_{};
  std::size_t used_ = pool_.size();
};

}  // namespace corvane
