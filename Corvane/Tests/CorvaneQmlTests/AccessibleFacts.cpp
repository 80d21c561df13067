/*
 * Reads accessible facts from Qt's interfaces and works out from item geometry what a person can
 * see. The tree functions start at the window's own interface and recurse through its children, so
 * an item can have an interface and still be absent from the tree. The visibility functions build
 * on each other: showsFocusRing() searches the window's items with findRing(), which accepts a
 * ring only if isOnScreen() does, and that in turn needs isDrawn() and the clipped rectangle from
 * visibleRect(). Nothing is cached, so each call reflects the scene as it is at that moment.
 */
#include "AccessibleFacts.hpp"

#include <QMetaEnum>
#include <QRectF>
#include <QVariant>
#include <algorithm>

namespace corvane::testing::AccessibleFacts {
namespace {

// Only the depth limit stops a cycle, as the set is not consulted before descending. The first
// element has depth 0, so elements down to depth 200 are taken.
void collect(QAccessibleInterface* face, QSet<QObject*>& objects, int depth) {
  // A cycle or a runaway tree ends the walk rather than the test.
  if (face == nullptr || !face->isValid() || depth > 200) {
    return;
  }
  objects.insert(face->object());
  for (int index = 0; index < face->childCount(); ++index) {
    collect(face->child(index), objects, depth + 1);
  }
}

void collectUnder(QAccessibleInterface* face, const QQuickItem* root,
                  QList<QAccessibleInterface*>& found, int depth) {
  if (face == nullptr || !face->isValid() || depth > 200) {
    return;
  }
  const auto* item = qobject_cast<const QQuickItem*>(face->object());
  // Elements that do not match are still descended into, because the walk starts at the window,
  // above `root`. Adding an element before its children gives tree order. `root` must not be null;
  // treeUnder() sees to that.
  if (item != nullptr && (item == root || root->isAncestorOf(item))) {
    found.append(face);
  }
  for (int index = 0; index < face->childCount(); ++index) {
    collectUnder(face->child(index), root, found, depth + 1);
  }
}

// Reads the properties by name, so one check serves both mouse areas and tap handlers. The buttons
// are a bit mask: left and right together are 1 | 2 = 3, and 3 & 1 is non-zero, while right alone
// gives 2 & 1 = 0.
bool takesPrimaryClicks(const QObject* object) {
  const QVariant buttons = object->property("acceptedButtons");
  return object->property("enabled").toBool() && buttons.isValid() &&
         (buttons.toInt() & Qt::LeftButton) != 0;
}

// The part of `item` a person can see, in window coordinates: its rectangle cut by the window and
// by every ancestor that clips. Also gives the smallest clipping rectangle met on the way up.
QRectF visibleRect(const QQuickItem* item, QRectF* viewport) {
  QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  QRectF smallest;
  if (const QQuickWindow* window = item->window()) {
    smallest = QRectF(0, 0, window->width(), window->height());
    shown = shown.intersected(smallest);
  }
  for (const QQuickItem* parent = item->parentItem(); parent != nullptr;
       parent = parent->parentItem()) {
    if (parent->clip()) {
      const QRectF clipped =
          parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
      shown = shown.intersected(clipped);
      // `smallest` is still null here only if the item has no window or the window has no size;
      // the first clipping ancestor then sets it.
      if (smallest.isNull() ||
          clipped.height() * clipped.width() < smallest.height() * smallest.width()) {
        smallest = clipped;
      }
    }
  }
  if (viewport != nullptr) {
    *viewport = smallest;
  }
  return shown;
}

QQuickItem* ringTarget(const QQuickItem* ring) {
  const QVariant target = ring->property("target");
  // A ring that declares `target` is judged by it even when it holds null: such a ring stands for
  // nothing and does not fall back to its parent.
  if (target.isValid()) {
    return qvariant_cast<QQuickItem*>(target);
  }
  return ring->parentItem();
}

bool findRing(QQuickItem* item, const QQuickItem* focused, const QPointF& focusCentre) {
  // Leaving here skips the whole subtree, so a ring under a hidden or fully transparent parent is
  // not found.
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) {
    return false;
  }
  if (item->objectName() == QLatin1String("focusRing")) {
    const QQuickItem* target = ringTarget(item);
    const QRectF ring = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A container's ring may mark just its current row, so it counts only if it encloses the
    // focused item's centre: with the centre at y 60, a ring spanning 40 to 80 across the item
    // passes and one spanning 0 to 40 does not. For a ring around something inside the focused
    // item, the ring's own centre must lie within that item.
    const bool standsForFocus =
        target == focused ||
        (target != nullptr && target->isAncestorOf(focused) && ring.contains(focusCentre)) ||
        (target != nullptr && focused->isAncestorOf(target) &&
         focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()))
             .contains(ring.center()));
    if (standsForFocus && isOnScreen(item)) {
      return true;
    }
  }
  const QList<QQuickItem*> children = item->childItems();
  return std::any_of(children.begin(), children.end(),
                     [&](QQuickItem* child) { return findRing(child, focused, focusCentre); });
}

}  // namespace

// Without a valid interface only role and name are present. Otherwise value, minimum, maximum and
// actions are still left out when the element lacks the matching interface, so readers must allow
// for missing keys.
QVariantMap describe(QAccessibleInterface* face) {
  if (face == nullptr || !face->isValid()) {
    return {{QStringLiteral("role"), 0}, {QStringLiteral("name"), QString()}};
  }
  const QAccessible::State state = face->state();
  QVariantMap facts = {{QStringLiteral("role"), static_cast<int>(face->role())},
                       {QStringLiteral("roleName"), roleName(face->role())},
                       {QStringLiteral("name"), face->text(QAccessible::Name)},
                       {QStringLiteral("description"), face->text(QAccessible::Description)},
                       {QStringLiteral("focusable"), bool(state.focusable)},
                       {QStringLiteral("focused"), bool(state.focused)},
                       {QStringLiteral("checkable"), bool(state.checkable)},
                       {QStringLiteral("checked"), bool(state.checked)},
                       {QStringLiteral("mixed"), bool(state.checkStateMixed)},
                       {QStringLiteral("selectable"), bool(state.selectable)},
                       {QStringLiteral("selected"), bool(state.selected)},
                       {QStringLiteral("expandable"), bool(state.expandable)},
                       {QStringLiteral("expanded"), bool(state.expanded)},
                       {QStringLiteral("pressed"), bool(state.pressed)},
                       {QStringLiteral("editable"), bool(state.editable)},
                       {QStringLiteral("readOnly"), bool(state.readOnly)},
                       {QStringLiteral("modal"), bool(state.modal)},
                       {QStringLiteral("hasValue"), false}};
  if (QAccessibleValueInterface* value = face->valueInterface()) {
    facts.insert(QStringLiteral("hasValue"), true);
    facts.insert(QStringLiteral("value"), value->currentValue());
    facts.insert(QStringLiteral("minimum"), value->minimumValue());
    facts.insert(QStringLiteral("maximum"), value->maximumValue());
  }
  if (QAccessibleActionInterface* actions = face->actionInterface()) {
    facts.insert(QStringLiteral("actions"), actions->actionNames());
  }
  return facts;
}

QVariantMap describe(QQuickItem* item) {
  QAccessibleInterface* face =
      item != nullptr ? QAccessible::queryAccessibleInterface(item) : nullptr;
  QVariantMap facts = describe(face);
  // This walks the window's whole accessible tree on every call, which adds up when many items are
  // described.
  facts.insert(QStringLiteral("inTree"), item != nullptr && item->window() != nullptr &&
                                             face != nullptr &&
                                             treeObjects(item->window()).contains(item));
  return facts;
}

QString roleName(int role) {
  const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
  return key != nullptr ? QString::fromLatin1(key) : QString::number(role);
}

QString eventName(int type) {
  const char* key = QMetaEnum::fromType<QAccessible::Event>().valueToKey(type);
  return key != nullptr ? QString::fromLatin1(key) : QString::number(type);
}

QSet<QObject*> treeObjects(QQuickWindow* window) {
  QSet<QObject*> objects;
  collect(QAccessible::queryAccessibleInterface(window), objects, 0);
  return objects;
}

QList<QAccessibleInterface*> treeUnder(QQuickItem* root) {
  QList<QAccessibleInterface*> found;
  if (root != nullptr && root->window() != nullptr) {
    collectUnder(QAccessible::queryAccessibleInterface(root->window()), root, found, 0);
  }
  return found;
}

// The attached object is found among the item's QObject children by exact class name, so this
// depends on Qt's internal name for it.
QObject* accessibleAttached(const QObject* item) {
  for (QObject* child : item->children()) {
    if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
      return child;
    }
  }
  return nullptr;
}

bool isIgnored(const QQuickItem* item) {
  const QObject* attached = accessibleAttached(item);
  return attached != nullptr && attached->property("ignored").toBool();
}

// A mouse area without its own Accessible object is taken as part of the control around it, so the
// parent is returned and is the one expected to have a role and name. Tap handlers are not items,
// so they are looked for among children() rather than childItems().
QQuickItem* clickTarget(QQuickItem* item) {
  if (qstrcmp(item->metaObject()->className(), "QQuickMouseArea") == 0 &&
      takesPrimaryClicks(item)) {
    return accessibleAttached(item) != nullptr || item->parentItem() == nullptr
               ? item
               : item->parentItem();
  }
  for (QObject* child : item->children()) {
    if (qstrcmp(child->metaObject()->className(), "QQuickTapHandler") == 0 &&
        takesPrimaryClicks(child)) {
      return item;
    }
  }
  return nullptr;
}

QString label(const QQuickItem* item) {
  if (item == nullptr) {
    return QStringLiteral("nothing");
  }
  QString text = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                              : item->objectName();
  for (const QQuickItem* parent = item->parentItem(); parent != nullptr;
       parent = parent->parentItem()) {
    if (!parent->objectName().isEmpty()) {
      return text + QStringLiteral(" in ") + parent->objectName();
    }
  }
  return text;
}

bool isDrawn(const QQuickItem* item) {
  // opacity() is an item's own value and does not include its parents', so every ancestor has to
  // be checked.
  for (const QQuickItem* each = item; each != nullptr; each = each->parentItem()) {
    if (!each->isVisible() || each->opacity() <= 0) {
      return false;
    }
  }
  return item != nullptr;
}

bool isOnScreen(const QQuickItem* item) {
  if (!isDrawn(item) || item->width() <= 0 || item->height() <= 0) {
    return false;
  }
  QRectF viewport;
  const QRectF shown = visibleRect(item, &viewport);
  if (shown.isEmpty()) {
    return false;
  }
  // The second test lets tall content pass. An item of 400 by 2000 in a 400 by 300 view shows
  // 120000 of 800000, less than half of itself, but it fills the view. A row of 100 by 40 with 15
  // showing has 1500 of 4000 and also fails against half the view, 60000, so it is off screen.
  const qreal area = shown.width() * shown.height();
  const qreal whole = item->width() * item->height();
  const qreal view = viewport.width() * viewport.height();
  return area >= 0.5 * whole || (view > 0 && area >= 0.5 * view);
}

bool showsFocusRing(const QQuickItem* focused) {
  if (focused == nullptr || focused->window() == nullptr) {
    return false;
  }
  const QPointF centre =
      focused->mapToScene(QPointF(focused->width() / 2.0, focused->height() / 2.0));
  // The search covers the whole window because the ring may be drawn outside the focused item's
  // own subtree. The centre is in scene coordinates to match the ring rectangles in findRing().
  return findRing(focused->window()->contentItem(), focused, centre);
}

}  // namespace corvane::testing::AccessibleFacts
