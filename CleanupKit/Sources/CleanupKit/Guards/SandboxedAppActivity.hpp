// Which Flatpak and Snap applications run, told by the control group every process of them runs
// in: systemd starts a Flatpak application in an "app-flatpak-<id>-<number>.scope" and snapd a
// snap's programs in "snap.<name>.<app>…" units. The group names the application even where its
// program, seen from outside its sandbox, names nothing recognisable.
#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>

namespace corvane::SandboxedAppActivity {

// The applications a /proc/<pid>/cgroup text names, in its order (one per line at most): the
// unit's id unescaped ("\x2d" stands for "-"), kept only when it is a valid Flatpak id or snap
// instance name.
[[nodiscard]] std::vector<SandboxedApp> appsIn(std::string_view controlGroups);

// The applications of every process under `procRoot` whose control groups can be read; nothing
// when the process table cannot be listed.
[[nodiscard]] std::optional<std::set<SandboxedApp>> running(std::string_view procRoot);

}  // namespace corvane::SandboxedAppActivity
