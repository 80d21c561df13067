// The six kinds of browser data an item can stand for. Their titles, risks and texts belong to
// the browser cleanup catalog.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class BrowserDataKind { cache, history, downloads, cookies, siteData, passwords };

template <>
struct RawValues<BrowserDataKind> {
  static constexpr std::array<std::string_view, 6> values = {"cache",   "history",  "downloads",
                                                             "cookies", "siteData", "passwords"};
};

}  // namespace corvane
