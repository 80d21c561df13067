// What the accessibility audits of the QML tests read off one item: its accessible element (role,
// texts, states, value), whether a person sees it (on screen, not clipped away) and whether it
// shows the keyboard focus ring while it has focus. Shared by the Tab-chain walk, the tree checks
// and the event log, so they judge an item alike.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace corvane::testing::AccessibleFacts {

// {role, roleName, name, description, focusable, focused, checkable, checked, mixed, selectable,
// selected, expandable, expanded, pressed, editable, readOnly, modal, hasValue, value, minimum,
// maximum, actions, inTree} of `item`; role 0 and empty texts when it has no accessible element.
[[nodiscard]] QVariantMap describe(QQuickItem* item);

// The same facts read from an accessible element (without inTree).
[[nodiscard]] QVariantMap describe(QAccessibleInterface* face);

// "Button", "ProgressBar", ... for a QAccessible::Role value; the number for an unknown one.
[[nodiscard]] QString roleName(int role);

// "NameChanged", "Focus", ... for a QAccessible::Event value.
[[nodiscard]] QString eventName(int type);

// Every object of the accessible tree of `window`, from its own element down.
[[nodiscard]] QSet<QObject*> treeObjects(QQuickWindow* window);

// The elements of the window's tree that stand for `root` or an item inside it, in tree order.
[[nodiscard]] QList<QAccessibleInterface*> treeUnder(QQuickItem* root);

// The Accessible attached object of `item`, or null when QML never set one.
[[nodiscard]] QObject* accessibleAttached(const QObject* item);

// Whether `item` was declared decorative (Accessible.ignored).
[[nodiscard]] bool isIgnored(const QQuickItem* item);

// The item that stands for a click `item` takes: a mouse area's own accessible element or its
// parent; a tap handler's parent item. Null when it takes no primary clicks.
[[nodiscard]] QQuickItem* clickTarget(QQuickItem* item);

// "objectName in nearestNamedAncestor", or the class name where the item has no objectName.
[[nodiscard]] QString label(const QQuickItem* item);

// Whether `item` and each item above it is visible with a non-zero opacity.
[[nodiscard]] bool isDrawn(const QQuickItem* item);

// Whether a person sees `item`: drawn, of some size, and at least half of it (or half the view
// that clips it, for one taller than its view) inside the window and every clipping ancestor.
[[nodiscard]] bool isOnScreen(const QQuickItem* item);

// Whether the window shows a focus ring for `focused`: a drawn, on-screen item named "focusRing"
// whose target (its `target`, else its parent) is `focused`, an ancestor of it that the ring
// encloses, or an item inside it.
[[nodiscard]] bool showsFocusRing(const QQuickItem* focused);

// Calls `visit` for `item` and every item below it that is visible and enabled.
template <typename Visit>
void walkShown(QQuickItem* item, const Visit& visit) {
  if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
    return;
  }
  visit(item);
  for (QQuickItem* child : item->childItems()) {
    walkShown(child, visit);
  }
}

}  // namespace corvane::testing::AccessibleFacts
