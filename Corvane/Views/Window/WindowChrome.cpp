/*
 * Makes a window frameless, gives it its starting size and, where allowed, its old position, then
 * attaches the object that goes with it for autosaving. The frame is kept as one dictionary of
 * integers in the user defaults, written by `saveFrame` and checked again by `savedFrame` when
 * read. `apply` does its work once per window.
 */
#include "Views/Window/WindowChrome.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "Views/Window/WindowFrameAutosave.hpp"

namespace corvane::WindowChrome {
namespace {

// Gives nothing for a missing key, a value of another type or one beyond a million either way. The
// bound keeps the cast to `int` exact and leaves room for adding positions and sizes.
std::optional<int> storedInteger(const PropertyValue::Dictionary& frame, std::string_view key) {
  const auto found = frame.find(key);
  if (found == frame.end()) {
    return std::nullopt;
  }
  const std::int64_t* value = found->second.integer();
  if (value == nullptr || *value < -1'000'000 || *value > 1'000'000) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

// A title band that lies at least partly in some screen's available area can be grabbed again.
bool titleBandIsOnScreen(const QRect& frame) {
  // Only the top strip is tested: a window whose lower part is visible but whose top lies above
  // every screen does not count as reachable.
  const QRect band(frame.topLeft(), QSize(frame.width(), titleBandHeight));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().intersects(band)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<SavedFrame> savedFrame(const UserDefaults& defaults) {
  const UserDefaults::Lookup<PropertyValue::Dictionary> stored =
      defaults.dictionary(frameAutosaveName);
  if (!stored) {
    return std::nullopt;
  }
  const std::optional<int> width = storedInteger(*stored, "width");
  const std::optional<int> height = storedInteger(*stored, "height");
  // The size is required, so without a usable one the whole frame is dropped, position included.
  if (!width || !height || *width < 1 || *height < 1) {
    return std::nullopt;
  }
  SavedFrame frame{std::nullopt, QSize(*width, *height)};
  const std::optional<int> x = storedInteger(*stored, "x");
  const std::optional<int> y = storedInteger(*stored, "y");
  // Both coordinates or neither: a lone x leaves the origin empty and the size still counts.
  if (x && y) {
    frame.origin = QPoint(*x, *y);
  }
  return frame;
}

// Replaces the whole dictionary, so saving without the origin also drops an x and y stored
// earlier.
void saveFrame(UserDefaults& defaults, const QRect& frame, bool withOrigin) {
  PropertyValue::Dictionary stored = {{"width", PropertyValue(frame.width())},
                                      {"height", PropertyValue(frame.height())}};
  if (withOrigin) {
    stored.insert_or_assign("x", PropertyValue(frame.x()));
    stored.insert_or_assign("y", PropertyValue(frame.y()));
  }
  // Skips the write when the stored frame is already equal.
  if (const auto current = defaults.dictionary(frameAutosaveName); current && *current == stored) {
    return;
  }
  // A frame that cannot be written is not worth interrupting the user for; the next change
  // tries again.
  (void)defaults.set(frameAutosaveName, PropertyValue(std::move(stored)));
}

// Wayland gives applications no way to place their own top-level windows.
bool platformRestoresPositions() {
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

bool apply(QWindow& window, UserDefaults& defaults, bool restorePosition) {
  // The autosave object among the window's direct children marks it as set up; a second call
  // changes nothing and returns false.
  if (window.findChild<WindowFrameAutosave*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
    return false;
  }
  window.setFlags(window.flags() | Qt::Window | Qt::FramelessWindowHint);
  window.setMinimumSize(minimumSize);
  if (const std::optional<SavedFrame> saved = savedFrame(defaults)) {
    // Raises each dimension separately to its minimum, so a saved frame smaller than today's
    // minimum still opens usable.
    const QSize size = saved->size.expandedTo(minimumSize);
    // The substitute point is never applied, as the condition below also requires a saved origin.
    const QRect restored(saved->origin.value_or(QPoint()), size);
    if (restorePosition && saved->origin && titleBandIsOnScreen(restored)) {
      window.setGeometry(restored);
    } else {
      window.resize(size);
    }
  } else {
    window.resize(defaultSize);
  }
  // Created last, after the starting geometry is set. The check at the top depends on it being a
  // direct child of the window.
  new WindowFrameAutosave(window, defaults, restorePosition);
  return true;
}

}  // namespace corvane::WindowChrome
