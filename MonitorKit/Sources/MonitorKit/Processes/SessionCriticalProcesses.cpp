/*
 * Decides whether a program is vital to the desktop session by comparing the last part of its path
 * with a fixed list of names.
 */
#include <algorithm>
#include <array>

#include <MonitorKit/Processes/SessionCriticalProcesses.hpp>

namespace corvane::SessionCriticalProcesses {
namespace {

// Entries are bare file names, compared whole: one holding a slash could never match, and "sway"
// does not cover "swaybar". The order has no effect on the result, since the search is linear.
constexpr auto programs = std::to_array<std::string_view>({
    // Display servers.
    "X",
    "Xephyr",
    "Xorg",
    "Xvfb",
    "Xvnc",
    "Xwayland",
    // Display and session managers.
    "budgie-session",
    "cinnamon-session",
    "cinnamon-session-binary",
    "gdm",
    "gdm-session-worker",
    "gdm-wayland-session",
    "gdm-x-session",
    "gnome-session",
    "gnome-session-binary",
    "gnome-session-ctl",
    "ksmserver",
    "lightdm",
    "lxqt-session",
    "lxsession",
    "mate-session",
    "plasma_session",
    "sddm",
    "sddm-helper",
    "startplasma-wayland",
    "startplasma-x11",
    "xfce4-session",
    // Window managers and compositors.
    "Hyprland",
    "awesome",
    "bspwm",
    "budgie-wm",
    "compiz",
    "dwm",
    "enlightenment",
    "fluxbox",
    "gala",
    "i3",
    "icewm",
    "kwin_wayland",
    "kwin_wayland_wrapper",
    "kwin_x11",
    "labwc",
    "marco",
    "metacity",
    "muffin",
    "mutter",
    "openbox",
    "river",
    "sway",
    "wayfire",
    "weston",
    "xfwm4",
    // Desktop shells and panels.
    "budgie-panel",
    "cinnamon",
    "gnome-shell",
    "lxpanel",
    "lxqt-panel",
    "mate-panel",
    "plasmashell",
    "wingpanel",
    "xfce4-panel",
    "xfdesktop",
    // Message bus and service manager.
    "dbus-broker",
    "dbus-broker-launch",
    "dbus-daemon",
    "systemd",
});

}  // namespace

bool contains(std::string_view executable) {
  // "/usr/bin/sway" is looked up as "sway", and a text without a slash as it stands. The folder
  // plays no part, so a program of the same name elsewhere matches too; an empty text or one
  // ending in a slash gives an empty name, which is not in the list.
  const std::size_t slash = executable.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? executable : executable.substr(slash + 1);
  return std::find(programs.begin(), programs.end(), name) != programs.end();
}

}  // namespace corvane::SessionCriticalProcesses
