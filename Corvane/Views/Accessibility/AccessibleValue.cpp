/*
 * Holds a value and its range for the parent item, signals changes, and supplies the factory
 * through which Qt gets a ValueAccessible for items with such a child. Both the factory and the
 * accessible element find the value through of(), which looks at direct children only.
 */
#include "AccessibleValue.hpp"

#include <QAccessible>
#include <QAccessibleValueChangeEvent>
#include <cmath>

#include "ValueAccessible.hpp"

namespace corvane {

AccessibleValue::AccessibleValue(QObject* parent) : QObject(parent) {}

void AccessibleValue::setValue(double value) {
  if (!std::isfinite(value) || value == value_) {
    return;
  }
  value_ = value;
  Q_EMIT valueChanged();
  // Qt's Accessible properties already tell of changes of an item's own `value`.
  auto* item = qobject_cast<QQuickItem*>(parent());
  if (item != nullptr && !item->property("value").isValid()) {
    // Sent after value_ is stored, so a client that reads back on the event gets the new value.
    QAccessibleValueChangeEvent event(item, value_);
    QAccessible::updateAccessibility(&event);
  }
}

void AccessibleValue::setMinimum(double minimum) {
  // NaN differs from every number, itself included, so without the finite test it would be stored
  // and signalled on each call.
  if (std::isfinite(minimum) && minimum != minimum_) {
    minimum_ = minimum;
    Q_EMIT rangeChanged();
  }
}

void AccessibleValue::setMaximum(double maximum) {
  if (std::isfinite(maximum) && maximum != maximum_) {
    maximum_ = maximum;
    Q_EMIT rangeChanged();
  }
}

AccessibleValue* AccessibleValue::of(const QObject* item) {
  if (item == nullptr) {
    return nullptr;
  }
  for (QObject* child : item->children()) {
    if (auto* value = qobject_cast<AccessibleValue*>(child)) {
      return value;
    }
  }
  return nullptr;
}

void AccessibleValue::install() {
  QAccessible::installFactory(&AccessibleValue::create);
}

QAccessibleInterface* AccessibleValue::create(const QString& className, QObject* object) {
  // Asked once per class of the object, most derived first: answer at the first.
  auto* item = qobject_cast<QQuickItem*>(object);
  if (item == nullptr || className != QLatin1String(object->metaObject()->className()) ||
      of(item) == nullptr) {
    return nullptr;
  }
  return new ValueAccessible(item);
}

}  // namespace corvane
