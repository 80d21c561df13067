// Whether the item that has the keyboard shows its focus ring right now, for QML tests that move
// focus with arrow keys or place it themselves, where walking the Tab chain would move it on.
#pragma once

#include <QObject>
#include <QQuickItem>

#include "AccessibleFacts.hpp"

class FocusRingProbe : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // True when `item` has active focus and a drawn, on-screen ring stands for it.
  Q_INVOKABLE [[nodiscard]] static bool showsRing(QQuickItem* item) {
    return item != nullptr && item->hasActiveFocus() &&
           corvane::testing::AccessibleFacts::showsFocusRing(item);
  }
};
