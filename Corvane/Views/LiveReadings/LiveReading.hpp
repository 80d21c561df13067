// One cell of the live readings strip as QML draws it (`liveReading`): its title, the symbol
// beside it, the value text (the placeholder when the reading is not fresh) and what a screen
// reader says for the whole cell.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct LiveReading {
  Q_GADGET
  QML_VALUE_TYPE(liveReading)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString value MEMBER value)
  // False when `value` is the placeholder.
  Q_PROPERTY(bool fresh MEMBER fresh)
  // The title, a comma, a space and the value.
  Q_PROPERTY(QString accessibleLabel MEMBER accessibleLabel)

 public:
  QString title;
  QString symbol;
  QString value;
  bool fresh = false;
  QString accessibleLabel;

  friend bool operator==(const LiveReading&, const LiveReading&) = default;
};

}  // namespace corvane
