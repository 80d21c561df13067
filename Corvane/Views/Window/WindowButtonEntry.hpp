// One window button as QML lays it out: which of the three it is, and the name its item goes by
// ("close", "minimize", "maximize"), which is what the desktop's layout calls it.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Window/WindowButtonLayout.hpp"

namespace corvane {

class WindowButtonKind : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of window button kinds")

 public:
  enum Kind { Close, Minimize, Maximize };
  Q_ENUM(Kind)
};

struct WindowButtonEntry {
  Q_GADGET
  QML_VALUE_TYPE(windowButton)
  Q_PROPERTY(corvane::WindowButtonKind::Kind kind MEMBER kind)
  Q_PROPERTY(QString name MEMBER name)

 public:
  WindowButtonKind::Kind kind = WindowButtonKind::Close;
  QString name;

  bool operator==(const WindowButtonEntry&) const = default;

  [[nodiscard]] static WindowButtonEntry of(WindowControl control);
};

}  // namespace corvane
