// The value of a progress bar or gauge drawn in QML, for assistive technologies: Qt 6.4's Quick
// bridge offers a value only for sliders, spin boxes and dials. Declared inside the item (whose
// Accessible role names what it is), it gives the item's accessible element a value interface
// with `value` between `minimum` and `maximum`, and tells of every change (Qt tells those of an
// item's own `value` property itself).
#pragma once

#include <QObject>
#include <QQuickItem>

#include <QtQml/qqmlregistration.h>

class QAccessibleInterface;

namespace corvane {

class AccessibleValue : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVAccessibleValue)
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY rangeChanged)
  Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY rangeChanged)

 public:
  explicit AccessibleValue(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AccessibleValue)
  ~AccessibleValue() override = default;

  [[nodiscard]] double value() const { return value_; }
  void setValue(double value);
  [[nodiscard]] double minimum() const { return minimum_; }
  void setMinimum(double minimum);
  [[nodiscard]] double maximum() const { return maximum_; }
  void setMaximum(double maximum);

  // The value declared inside `item`, or null.
  [[nodiscard]] static AccessibleValue* of(const QObject* item);

  // Lets Qt's accessibility ask this type for the elements of items that declare a value, before
  // Qt's own factories; call it before any window is made. Other items keep Qt's own elements.
  static void install();

 Q_SIGNALS:
  void valueChanged();
  void rangeChanged();

 private:
  static QAccessibleInterface* create(const QString& className, QObject* object);

  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 100;
};

}  // namespace corvane
