// The folders below which an application keeps its own entries: the home (the Library folders)
// and, on Linux, the XDG data, config, cache and state folders, Flatpak's per-application folder
// and the autostart folder.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::Detail {

enum class AppFolderBase { home, data, config, cache, state, flatpakApps, autostart };

// The Linux folders whose direct children are single applications' entries.
inline constexpr std::array<AppFolderBase, 5> linuxAppFolderBases = {
    AppFolderBase::data, AppFolderBase::config, AppFolderBase::cache, AppFolderBase::state,
    AppFolderBase::flatpakApps};

// The folder `base` stands for in `context`; empty for a Linux folder that is not absolute or
// is the home folder or one of its ancestors.
[[nodiscard]] std::string appFolder(AppFolderBase base, const PlatformContext& context);

// An entry of those Linux folders that serves every application or holds secrets (the Trash, the
// keyrings, mail, the desktop entries, Flatpak's installations), never one application's own.
[[nodiscard]] bool isSharedAppFolderEntry(std::string_view name);

}  // namespace corvane::Detail
