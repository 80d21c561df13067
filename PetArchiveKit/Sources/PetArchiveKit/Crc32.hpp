// CRC-32 as ZIP archives record it (polynomial 0xEDB88320, reflected), computed incrementally.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

class Crc32 {
 public:
  void update(std::string_view bytes);
  [[nodiscard]] std::uint32_t value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFU;
};

}  // namespace corvane
