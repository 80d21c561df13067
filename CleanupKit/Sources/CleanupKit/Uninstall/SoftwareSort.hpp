// The orders of the software page's application and tool lists. The raw value is the stable key
// the page and the scan dump use; the title is the engine's built-in Chinese (the page shows its
// own localized labels).
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class SoftwareSort {
  sizeDesc,  // largest first
  nameAsc,   // by name
};

template <>
struct RawValues<SoftwareSort> {
  static constexpr std::array<std::string_view, 2> values = {"sizeDesc", "nameAsc"};
};

// "体积" or "名称".
[[nodiscard]] constexpr std::string_view title(SoftwareSort sort) {
  return sort == SoftwareSort::nameAsc ? "名称" : "体积";
}

}  // namespace corvane
