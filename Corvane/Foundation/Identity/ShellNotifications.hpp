// The notifications by which the application's menu commands reach whatever page is on screen.
// They carry no user information and are posted on the shared NotificationCenter.
#pragma once

#include <string_view>

namespace corvane::NotificationName {

// Open the command palette.
inline constexpr std::string_view corvaneOpenCommandPalette = "Corvane.OpenCommandPalette";
// The page on screen refreshes what it shows.
inline constexpr std::string_view corvaneRefreshCurrentRoute = "Corvane.RefreshCurrentRoute";
// The page on screen moves keyboard focus to its search field.
inline constexpr std::string_view corvaneFocusSearch = "Corvane.FocusSearch";
// The assistant settings were saved; whoever holds a copy loads them again.
inline constexpr std::string_view aiSettingsDidChange = "corvane.aiSettingsDidChange";

}  // namespace corvane::NotificationName
