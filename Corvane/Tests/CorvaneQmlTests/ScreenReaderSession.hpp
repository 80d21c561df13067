// Qt's accessibility switched on in the test process, as it is while a screen reader runs: the
// toolkit's controls then hand their own names, roles and states to the accessible tree (and may
// overwrite what QML gave them), and texts become elements. Tests of what a screen reader reads
// turn it on for their run and off afterwards.
#pragma once

#include <QAccessible>
#include <QObject>

class ScreenReaderSession : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  Q_INVOKABLE void start() { QAccessible::setActive(true); }
  Q_INVOKABLE void stop() { QAccessible::setActive(false); }
  Q_INVOKABLE [[nodiscard]] bool isOn() const { return QAccessible::isActive(); }
};
