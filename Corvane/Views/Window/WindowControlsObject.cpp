/*
 * Turns the current button layout into the lists and widths that QML binds to. A followed desktop
 * pushes its changes through setLayout, which stores the layout and emits layoutChanged; the
 * getters compute their result from layout_ on each call.
 */
#include "Views/Window/WindowControlsObject.hpp"

#include <utility>

namespace corvane {
namespace {

QList<WindowButtonEntry> entries(const std::vector<WindowControl>& controls) {
  QList<WindowButtonEntry> list;
  list.reserve(static_cast<qsizetype>(controls.size()));
  for (const WindowControl control : controls) {
    list << WindowButtonEntry::of(control);
  }
  return list;
}

// With three buttons the group is 3 * 24 + 2 * 6 = 84 wide, so the leading end reserves 12 + 84 +
// 12 = 108 and the trailing end 12 + 84 + 10 = 106.
qreal reserve(std::size_t count, qreal gap) {
  return count == 0 ? WindowControlsObject::barMargin
                    : WindowControlsObject::margin + WindowControlsObject::groupWidth(count) + gap;
}

}  // namespace

WindowControlsObject::WindowControlsObject(QObject* parent) : QObject(parent) {}

WindowControlsObject* WindowControlsObject::create(QQmlEngine*, QJSEngine*) {
  auto* object = new WindowControlsObject();
  object->follow(DesktopButtonLayout::forThisSession());
  return object;
}

void WindowControlsObject::follow(std::unique_ptr<DesktopButtonLayout> desktop) {
  desktop_ = std::move(desktop);
  if (!desktop_) {
    return;
  }
  connect(desktop_.get(), &DesktopButtonLayout::changed, this,
          [this] { setLayout(desktop_->layout()); });
  setLayout(desktop_->layout());
}

void WindowControlsObject::setLayout(WindowButtonLayout layout) {
  // An equal layout emits nothing, so bindings are not evaluated again for it.
  if (layout != layout_) {
    layout_ = std::move(layout);
    Q_EMIT layoutChanged();
  }
}

QList<WindowButtonEntry> WindowControlsObject::leading() const {
  return entries(layout_.leading);
}

QList<WindowButtonEntry> WindowControlsObject::trailing() const {
  return entries(layout_.trailing);
}

qreal WindowControlsObject::leadingReserve() const {
  // The leading buttons keep as far from the tabs as from the window's edge.
  return reserve(layout_.leading.size(), margin);
}

qreal WindowControlsObject::trailingReserve() const {
  return reserve(layout_.trailing.size(), gap);
}

qreal WindowControlsObject::groupWidth(std::size_t count) {
  // Zero is handled apart because `count - 1` is unsigned and would wrap to a huge number.
  return count == 0
             ? 0
             : static_cast<qreal>(count) * buttonSide + static_cast<qreal>(count - 1) * spacing;
}

}  // namespace corvane
