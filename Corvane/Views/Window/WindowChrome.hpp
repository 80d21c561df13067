// The main window's chrome: frameless, with the title band, window buttons, moving and resizing
// drawn by the window's QML, and its frame saved in the user defaults under a versioned name so
// the window reopens where the user left it. Positions are restored only where the window system
// lets an application place its windows (not on Wayland); sizes always are.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string_view>

#include <PlatformKit/UserDefaults.hpp>

class QWindow;

namespace corvane::WindowChrome {

// The user defaults key of the saved frame: {"x", "y", "width", "height"}; "x" and "y" are left
// out where positions cannot be restored.
inline constexpr std::string_view frameAutosaveName = "Corvane.MainWindow.v6.horizontal";
// Both sizes include the title band.
inline constexpr QSize minimumSize(640, 500);
inline constexpr QSize defaultSize(960, 760);
// Height of the band at the top that holds the window buttons and moves the window.
inline constexpr int titleBandHeight = 48;

struct SavedFrame {
  std::optional<QPoint> origin;
  QSize size;
  bool operator==(const SavedFrame&) const = default;
};

// The saved frame, when one is stored with a usable size (at least 1 by 1).
[[nodiscard]] std::optional<SavedFrame> savedFrame(const UserDefaults& defaults);
void saveFrame(UserDefaults& defaults, const QRect& frame, bool withOrigin);

// Whether this window system lets the application restore a window's position.
[[nodiscard]] bool platformRestoresPositions();

// Makes `window` frameless, sets its minimum size, restores the saved frame (its size raised to
// the minimum; its origin only when `restorePosition` and its title band lies on a screen) or
// else sets the default size at the current origin, and from then on saves the frame whenever
// it changes. Returns false, changing nothing, when the chrome is already on `window`.
bool apply(QWindow& window, UserDefaults& defaults, bool restorePosition);

}  // namespace corvane::WindowChrome
