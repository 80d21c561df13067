// The accessible element of a QML item that declares an AccessibleValue: what Qt's own element of
// a Quick item tells (its place in the tree, role, texts, states and bounds, from the item and its
// Accessible properties) and the value interface Qt leaves out for progress bars.
#pragma once

#include <QAccessibleObject>
#include <QAccessibleValueInterface>
#include <QPointer>
#include <QQuickItem>

namespace corvane {

class AccessibleValue;

class ValueAccessible : public QAccessibleObject, public QAccessibleValueInterface {
 public:
  explicit ValueAccessible(QQuickItem* item);

  [[nodiscard]] QWindow* window() const override;
  [[nodiscard]] QAccessibleInterface* parent() const override;
  [[nodiscard]] QAccessibleInterface* child(int index) const override;
  [[nodiscard]] int childCount() const override;
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
  [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
  [[nodiscard]] QString text(QAccessible::Text type) const override;
  [[nodiscard]] QRect rect() const override;
  [[nodiscard]] QAccessible::Role role() const override;
  [[nodiscard]] QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  [[nodiscard]] QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  [[nodiscard]] QVariant maximumValue() const override;
  [[nodiscard]] QVariant minimumValue() const override;
  [[nodiscard]] QVariant minimumStepSize() const override;

 private:
  [[nodiscard]] QQuickItem* item() const;
  [[nodiscard]] QObject* attached() const;
  [[nodiscard]] QList<QQuickItem*> accessibleChildren() const;
};

}  // namespace corvane
