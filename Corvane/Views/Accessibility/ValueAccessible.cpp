/*
 * Presents a QQuickItem that declares an AccessibleValue to assistive technologies. Name,
 * description and role are read from the item's attached Accessible properties, the numbers from
 * the AccessibleValue, and place and state from the item itself. Nothing is cached, so each query
 * reflects the item as it is then. Children and parent are found by walking the item tree, passing
 * through items without Accessible properties.
 */
#include "ValueAccessible.hpp"

#include <QQuickWindow>

#include "AccessibleValue.hpp"

namespace corvane {
namespace {

// Qt's attached type is not in its public headers, so it is recognised by class name among the
// item's children, and its properties are read by name.
QObject* attachedOf(const QObject* item) {
  for (QObject* child : item->children()) {
    if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
      return child;
    }
  }
  return nullptr;
}

// Items in the tree are those QML gave Accessible properties and did not mark ignored; what lies
// inside an ignored one is left out, as Qt's own bridge does.
void collectChildren(QQuickItem* item, QList<QQuickItem*>& found) {
  for (QQuickItem* child : item->childItems()) {
    if (!child->isVisible()) {
      continue;
    }
    const QObject* attached = attachedOf(child);
    if (attached != nullptr) {
      if (!attached->property("ignored").toBool()) {
        found.append(child);
      }
    } else {
      // An item without Accessible properties is no element itself, but its descendants are lifted
      // to this level. A found child is not entered, since what lies inside belongs to it.
      collectChildren(child, found);
    }
  }
}

}  // namespace

ValueAccessible::ValueAccessible(QQuickItem* item) : QAccessibleObject(item) {}

QQuickItem* ValueAccessible::item() const {
  return static_cast<QQuickItem*>(object());
}

QObject* ValueAccessible::attached() const {
  return attachedOf(item());
}

// Built anew on each call; child(), childCount() and indexOfChild() share its order, so an index
// holds only until items are added, removed, shown or hidden.
QList<QQuickItem*> ValueAccessible::accessibleChildren() const {
  QList<QQuickItem*> found;
  collectChildren(item(), found);
  return found;
}

QWindow* ValueAccessible::window() const {
  return item()->window();
}

QAccessibleInterface* ValueAccessible::parent() const {
  QQuickWindow* window = item()->window();
  QQuickItem* content = window != nullptr ? window->contentItem() : nullptr;
  for (QQuickItem* parent = item()->parentItem(); parent != nullptr;
       parent = parent->parentItem()) {
    // Reaching the content item means that no accessible item lies between, so the window itself
    // is the parent.
    if (parent == content) {
      return QAccessible::queryAccessibleInterface(window);
    }
    if (attachedOf(parent) != nullptr) {
      return QAccessible::queryAccessibleInterface(parent);
    }
  }
  return window != nullptr ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QAccessibleInterface* ValueAccessible::child(int index) const {
  const QList<QQuickItem*> children = accessibleChildren();
  return index >= 0 && index < children.size()
             ? QAccessible::queryAccessibleInterface(children.at(index))
             : nullptr;
}

int ValueAccessible::childCount() const {
  return int(accessibleChildren().size());
}

int ValueAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // An interface whose object is no item casts to null, which is not in the list, so the answer is
  // -1 as well.
  return child != nullptr
             ? int(accessibleChildren().indexOf(qobject_cast<QQuickItem*>(child->object())))
             : -1;
}

QAccessibleInterface* ValueAccessible::childAt(int x, int y) const {
  for (QQuickItem* child : accessibleChildren()) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
    if (face != nullptr && face->rect().contains(x, y)) {
      return face;
    }
  }
  return nullptr;
}

QString ValueAccessible::text(QAccessible::Text type) const {
  const QObject* properties = attached();
  switch (type) {
    case QAccessible::Name:
      return properties != nullptr ? properties->property("name").toString() : QString();
    case QAccessible::Description:
      return properties != nullptr ? properties->property("description").toString() : QString();
    case QAccessible::Value:
      return QString::number(currentValue().toDouble());
    default:
      return {};
  }
}

QRect ValueAccessible::rect() const {
  const QQuickItem* shown = item();
  if (shown->window() == nullptr) {
    return {};
  }
  const QPointF topLeft = shown->mapToGlobal(QPointF(0, 0));
  // Rounded outwards so that the whole item is covered: a left edge at 10.4 with a width of 10.2
  // ends at 20.6 and becomes 10 to 21.
  return QRectF(topLeft, QSizeF(shown->width(), shown->height())).toAlignedRect();
}

QAccessible::Role ValueAccessible::role() const {
  const QObject* properties = attached();
  return properties != nullptr
             ? static_cast<QAccessible::Role>(properties->property("role").toInt())
             : QAccessible::ProgressBar;
}

QAccessible::State ValueAccessible::state() const {
  QAccessible::State state;
  const QQuickItem* shown = item();
  state.invisible = !shown->isVisible();
  state.offscreen = shown->window() == nullptr || !shown->isVisible();
  state.disabled = !shown->isEnabled();
  state.focusable = shown->activeFocusOnTab();
  state.focused = shown->hasActiveFocus();
  return state;
}

void* ValueAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface) {
    // The cast has to come before the conversion to void*, because the caller takes the pointer
    // for a QAccessibleValueInterface and that base may lie at another address than this.
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return QAccessibleObject::interface_cast(type);
}

QVariant ValueAccessible::currentValue() const {
  const AccessibleValue* value = AccessibleValue::of(item());
  return value != nullptr ? QVariant(value->value()) : QVariant();
}

void ValueAccessible::setCurrentValue(const QVariant& /*value*/) {
  // Progress is the application's to tell; assistive technologies only read it.
}

QVariant ValueAccessible::maximumValue() const {
  const AccessibleValue* value = AccessibleValue::of(item());
  return value != nullptr ? QVariant(value->maximum()) : QVariant();
}

QVariant ValueAccessible::minimumValue() const {
  const AccessibleValue* value = AccessibleValue::of(item());
  return value != nullptr ? QVariant(value->minimum()) : QVariant();
}

QVariant ValueAccessible::minimumStepSize() const {
  // An invalid variant tells that there is no step, in keeping with a value that clients cannot
  // set.
  return QVariant();
}

}  // namespace corvane
