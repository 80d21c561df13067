// Where the panel's process rows find an application's icon: the icon file of a bundle, the
// file or the theme icon a desktop entry names. An empty source means none, and the row shows
// the "terminal" symbol.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/RunningApplication.hpp>

namespace corvane::ProcessIcon {

// The image source of `application`'s icon ("image://softwareicon/…" for a file,
// "image://themeicon/…" for a theme name); empty when it has none.
[[nodiscard]] QString source(const std::optional<RunningApplication>& application);

// The icon of the running application with `pid` on this machine; empty for other processes and
// for a pid beyond the 32-bit range.
[[nodiscard]] QString sourceOfProcess(std::int64_t pid);
// The image source of a desktop entry's Icon value: a file, or a theme icon name.
[[nodiscard]] QString sourceOfIcon(const std::string& icon);
// The image source of an installed application's icon: its bundle's icon file, or its desktop
// entry's icon.
[[nodiscard]] QString sourceOfApp(const InstalledApp& app);

}  // namespace corvane::ProcessIcon
