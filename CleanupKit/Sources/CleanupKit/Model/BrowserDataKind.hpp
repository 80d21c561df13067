// The six kinds of browser data an item can stand for, with the engine's built-in Chinese texts
// and the risk each kind carries.
#pragma once

#include <array>
#include <string_view>

#include <CleanupKit/Model/CleanupRisk.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class BrowserDataKind { cache, history, downloads, cookies, siteData, passwords };

template <>
struct RawValues<BrowserDataKind> {
  static constexpr std::array<std::string_view, 6> values = {"cache",   "history",  "downloads",
                                                             "cookies", "siteData", "passwords"};
};

[[nodiscard]] std::string_view title(BrowserDataKind kind);
// The risk of cleaning this kind: rebuild for caches, skip for passwords, caution otherwise.
[[nodiscard]] CleanupRisk risk(BrowserDataKind kind);
// What the data is.
[[nodiscard]] std::string_view what(BrowserDataKind kind);
// What cleaning it does.
[[nodiscard]] std::string_view effect(BrowserDataKind kind);

}  // namespace corvane
