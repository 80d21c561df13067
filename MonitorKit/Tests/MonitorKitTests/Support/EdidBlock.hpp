// EDID blocks for the display size tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace corvane::testing {

// An EDID block whose preferred timing reports `widthMm` x `heightMm` and whose basic block
// reports `widthCm` x `heightCm`.
std::string edid(int widthMm, int heightMm, int widthCm = 0, int heightCm = 0) {
  std::string block(128, '\0');
  const std::array<std::uint8_t, 8> header = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(header.begin(), header.end(), block.begin());
  block[21] = static_cast<char>(widthCm);
  block[22] = static_cast<char>(heightCm);
  if (widthMm > 0) {
    block[54] = 0x1D;  // a pixel clock: this descriptor is a timing
    block[66] = static_cast<char>(widthMm & 0xFF);
    block[67] = static_cast<char>(heightMm & 0xFF);
    block[68] = static_cast<char>(((widthMm >> 8) << 4) | (heightMm >> 8));
  }
  return block;
}

}  // namespace corvane::testing
