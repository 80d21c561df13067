// The titles the engine writes for an item in its own wording, which is Chinese: the explainer's
// title of the item's kind, and the heads it puts before the names of leftovers, command-line
// tool data and wallpapers. An interface in another language shows its own title in their place.
#pragma once

#include <array>
#include <string_view>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ComposedTitles {

inline constexpr std::string_view orphanLibraryHead = "卸后残留 · ";
inline constexpr std::string_view orphanContainerHead = "卸后保留数据 · ";
inline constexpr std::string_view cliDataHead = "CLI 卸后数据 · ";
inline constexpr std::string_view wallpaperHead = "macOS 动态壁纸 · ";

inline constexpr std::array<std::string_view, 4> heads = {orphanLibraryHead, orphanContainerHead,
                                                          cliDataHead, wallpaperHead};

// Whether the item's `displayTitle` is one the engine composed: the explainer's title for the
// item, or a name behind one of the heads.
[[nodiscard]] bool isComposed(const CleanableItem& item, const PlatformContext& context);

}  // namespace corvane::ComposedTitles
