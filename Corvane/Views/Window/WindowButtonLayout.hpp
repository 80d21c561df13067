// Which window buttons the desktop puts at each end of a title bar, read from the forms the
// desktops publish: GNOME's "button-layout" ("appmenu:close", "close,minimize,maximize:") and
// KDE's ButtonsOnLeft / ButtonsOnRight letters ("MS", "HIAX"). Plain values and pure parsers; who
// reads the desktop's setting is `DesktopButtonLayout`.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

enum class WindowControl { close, minimize, maximize };

struct WindowButtonLayout {
  // In the order they stand from the window's edge inwards for `leading`, and from the inside
  // outwards for `trailing` (left to right, as the desktop writes them).
  std::vector<WindowControl> leading;
  std::vector<WindowControl> trailing;

  bool operator==(const WindowButtonLayout&) const = default;

  // Minimize, maximize and close on the right: what a desktop that publishes nothing gets.
  [[nodiscard]] static WindowButtonLayout standard();

  // GNOME's form: the leading buttons, a colon, the trailing ones, each side a comma list. Names
  // that are GNOME's but no button of ours ("appmenu", "menu", "icon", "spacer") are passed over,
  // a button named twice stands where it is named first. Nothing for an empty text, a text
  // without exactly one colon or with a name GNOME does not know.
  [[nodiscard]] static std::optional<WindowButtonLayout> fromGnome(std::string_view text);

  // KDE's form: one letter per button ("X" close, "I" minimize, "A" maximize; the others are
  // buttons we do not draw). A side whose setting is absent has KDE's own default ("MS" on the
  // left, "HIAX" on the right); a button on both sides stands on the left.
  [[nodiscard]] static WindowButtonLayout fromKde(std::optional<std::string_view> left,
                                                  std::optional<std::string_view> right);
};

}  // namespace corvane
