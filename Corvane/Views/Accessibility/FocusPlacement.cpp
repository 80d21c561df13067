#include "FocusPlacement.hpp"

#include <QAccessible>
#include <QQuickWindow>
#include <QSet>

#include "AccessibleRoles.hpp"

namespace corvane {
namespace {

// Whether assistive technologies meet `item` as something to work: rows the arrow keys reach
// have the focus without being Tab stops.
bool isControl(QQuickItem* item) {
  const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
  return face != nullptr && AccessibleRoles::isControl(face->role());
}

// A tab strip is entered at the tab the page shows, not at its first: told "Overview" while the
// disk tab is shown, a screen reader user is misled.
QQuickItem* shownTabFor(QQuickItem* item) {
  const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
  QQuickItem* strip = item->parentItem();
  if (face == nullptr || face->role() != QAccessible::PageTab || face->state().selected ||
      strip == nullptr) {
    return item;
  }
  for (QQuickItem* sibling : strip->childItems()) {
    const QAccessibleInterface* other = QAccessible::queryAccessibleInterface(sibling);
    if (other != nullptr && other->role() == QAccessible::PageTab && other->state().selected &&
        sibling->isVisible() && sibling->isEnabled() && sibling->activeFocusOnTab()) {
      return sibling;
    }
  }
  return item;
}

}  // namespace

bool FocusPlacement::canTakeFocus(QQuickItem* item) const {
  return item != nullptr && item->window() != nullptr && item->isVisible() && item->isEnabled();
}

QQuickItem* FocusPlacement::firstControl(QQuickItem* scope) const {
  if (!canTakeFocus(scope)) {
    return nullptr;
  }
  if (scope->activeFocusOnTab()) {
    return scope;
  }
  // The chain follows the item tree, so the stops after the scope are its controls in order,
  // until one lies past it; lists that only inform are passed over.
  QSet<QQuickItem*> seen;
  for (QQuickItem* next = scope->nextItemInFocusChain(true);
       next != nullptr && scope->isAncestorOf(next) && !seen.contains(next);
       next = next->nextItemInFocusChain(true)) {
    seen.insert(next);
    if (canTakeFocus(next) && !next->property("informational").toBool()) {
      return shownTabFor(next);
    }
  }
  return nullptr;
}

bool FocusPlacement::place(QQuickItem* scope, QQuickItem* preferred) const {
  QQuickItem* target = canTakeFocus(preferred) ? preferred : firstControl(scope);
  if (target == nullptr) {
    return false;
  }
  target->forceActiveFocus(Qt::OtherFocusReason);
  return true;
}

bool FocusPlacement::cycle(QQuickItem* scope, bool forward) const {
  QQuickItem* focused = focusedItem(scope);
  if (focused == nullptr || !holdsFocus(scope)) {
    return place(scope);
  }
  // The window's chain is a ring: following it from inside the scope comes back into the scope,
  // at its other end when the focus stood on its last stop.
  QSet<QQuickItem*> seen;
  for (QQuickItem* next = focused->nextItemInFocusChain(forward);
       next != nullptr && next != focused && !seen.contains(next);
       next = next->nextItemInFocusChain(forward)) {
    seen.insert(next);
    if (scope->isAncestorOf(next) && canTakeFocus(next)) {
      next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

bool FocusPlacement::restore(QQuickItem* previous, QQuickItem* fallback) const {
  if (canTakeFocus(previous)) {
    previous->forceActiveFocus(Qt::PopupFocusReason);
    return true;
  }
  return place(fallback);
}

QQuickItem* FocusPlacement::focusedItem(QQuickItem* anyItem) const {
  QQuickWindow* window = anyItem != nullptr ? anyItem->window() : nullptr;
  return window != nullptr ? window->activeFocusItem() : nullptr;
}

bool FocusPlacement::isLost(QQuickItem* anyItem) const {
  QQuickWindow* window = anyItem != nullptr ? anyItem->window() : nullptr;
  if (window == nullptr) {
    return false;
  }
  QQuickItem* focused = window->activeFocusItem();
  return focused == nullptr || focused == window->contentItem() ||
         (!focused->activeFocusOnTab() && !isControl(focused));
}

bool FocusPlacement::holdsFocus(QQuickItem* scope) const {
  QQuickItem* focused = focusedItem(scope);
  return focused != nullptr && (focused == scope || scope->isAncestorOf(focused));
}

QQuickItem* FocusPlacement::namedFirst(QQuickItem* scope) const {
  return scope != nullptr ? scope->property("firstFocus").value<QQuickItem*>() : nullptr;
}

bool FocusPlacement::placeIfFree(QQuickItem* scope, QQuickItem* preferred, QQuickItem* area) const {
  if (!isLost(scope) && (area == nullptr || !holdsFocus(area))) {
    return false;
  }
  return place(scope, preferred);
}

}  // namespace corvane
