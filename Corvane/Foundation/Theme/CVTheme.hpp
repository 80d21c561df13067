// The design tokens every page, sheet and shared component draws its colours from. Each token
// has a light and a dark value; QML reads them through the `CVTheme` singleton, which resolves
// them against the application's appearance.
#pragma once

#include <array>
#include <string_view>

#include "Foundation/Theme/AdaptiveColor.hpp"

namespace corvane::CVTheme {

// Background of pages and window content.
inline constexpr AdaptiveColor content = adaptive(0xF7F8FB, 0x202023);
// Raised surfaces: cards, panels, sheets.
inline constexpr AdaptiveColor surface = adaptive(0xFFFFFF, 0x2C2C2E);
// Recessed wells and fields inside a surface.
inline constexpr AdaptiveColor surfaceInset = adaptive(0xF0F2F6, 0x363639);
inline constexpr AdaptiveColor surfaceSelected = adaptive(0x007AFF, 0x0A84FF, 0.12, 0.26);
inline constexpr AdaptiveColor label = adaptive(0x000000, 0xFFFFFF, 0.88, 0.92);
inline constexpr AdaptiveColor secondary = adaptive(0x3C3C43, 0xFFFFFF, 0.60, 0.72);
// More opaque than `secondary` in light and less in dark, as designed.
inline constexpr AdaptiveColor tertiary = adaptive(0x3C3C43, 0xFFFFFF, 0.74, 0.64);
inline constexpr AdaptiveColor border = adaptive(0xD1D1D6, 0x48484A);
inline constexpr AdaptiveColor separator = adaptive(0x3C3C43, 0x545458, 0.18, 0.65);
inline constexpr AdaptiveColor subtleBorder = adaptive(0x000000, 0xFFFFFF, 0.08, 0.16);
inline constexpr AdaptiveColor cardTopHighlight = adaptive(0xFFFFFF, 0xFFFFFF, 0.72, 0.07);
inline constexpr AdaptiveColor cardShadow = adaptive(0x000000, 0x000000, 0.035, 0.16);
inline constexpr AdaptiveColor rowHover = adaptive(0x000000, 0xFFFFFF, 0.032, 0.055);
inline constexpr AdaptiveColor accent = adaptive(0x007AFF, 0x0A84FF);
inline constexpr AdaptiveColor success = adaptive(0x34C759, 0x30D158);
inline constexpr AdaptiveColor warning = adaptive(0xFF9500, 0xFF9F0A);
inline constexpr AdaptiveColor danger = adaptive(0xFF3B30, 0xFF453A);
// Chart series. Numbered 1 to 4 and 6: there is no fifth series colour.
inline constexpr AdaptiveColor chart1 = adaptive(0x007AFF, 0x0A84FF);
inline constexpr AdaptiveColor chart2 = adaptive(0x34C759, 0x30D158);
inline constexpr AdaptiveColor chart3 = adaptive(0xFF9500, 0xFF9F0A);
inline constexpr AdaptiveColor chart4 = adaptive(0xAF52DE, 0xBF5AF2);
inline constexpr AdaptiveColor chart6 = adaptive(0x8E8E93, 0x98989D);
// Named colours of the menu bar panel's cards and score.
inline constexpr AdaptiveColor mint = adaptive(0x00C7BE, 0x63E6E2);
inline constexpr AdaptiveColor red = adaptive(0xFF3B30, 0xFF453A);
inline constexpr AdaptiveColor orange = adaptive(0xFF9500, 0xFF9F0A);
inline constexpr AdaptiveColor blue = adaptive(0x007AFF, 0x0A84FF);
inline constexpr AdaptiveColor cyan = adaptive(0x32ADE6, 0x64D2FF);
inline constexpr AdaptiveColor purple = adaptive(0xAF52DE, 0xBF5AF2);
inline constexpr AdaptiveColor green = adaptive(0x34C759, 0x30D158);

struct Token {
  std::string_view name;
  AdaptiveColor color;
};

// Every token by name, in declaration order.
inline constexpr std::array<Token, 29> tokens = {{
    {"content", content},
    {"surface", surface},
    {"surfaceInset", surfaceInset},
    {"surfaceSelected", surfaceSelected},
    {"label", label},
    {"secondary", secondary},
    {"tertiary", tertiary},
    {"border", border},
    {"separator", separator},
    {"subtleBorder", subtleBorder},
    {"cardTopHighlight", cardTopHighlight},
    {"cardShadow", cardShadow},
    {"rowHover", rowHover},
    {"accent", accent},
    {"success", success},
    {"warning", warning},
    {"danger", danger},
    {"chart1", chart1},
    {"chart2", chart2},
    {"chart3", chart3},
    {"chart4", chart4},
    {"chart6", chart6},
    {"mint", mint},
    {"red", red},
    {"orange", orange},
    {"blue", blue},
    {"cyan", cyan},
    {"purple", purple},
    {"green", green},
}};

}  // namespace corvane::CVTheme
