// One row of the local model picker as QML reads it (`localModelPickerRow`): the model, its size
// and the control its state calls for.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class LocalModelRowControl : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of row controls")

 public:
  // The stage title and a cancel button; the "in use" label; a use, retry or download button.
  enum Control { Progress, InUse, Button };
  Q_ENUM(Control)
};

struct LocalModelPickerRow {
  Q_GADGET
  QML_VALUE_TYPE(localModelPickerRow)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString sizeText MEMBER sizeText)
  Q_PROPERTY(corvane::LocalModelRowControl::Control control MEMBER control)
  Q_PROPERTY(QString buttonKey MEMBER buttonKey)
  Q_PROPERTY(bool buttonEnabled MEMBER buttonEnabled)
  Q_PROPERTY(bool installed MEMBER installed)
  Q_PROPERTY(QString nameToSelect MEMBER nameToSelect)

 public:
  QString name;
  QString title;
  QString sizeText;
  LocalModelRowControl::Control control = LocalModelRowControl::Button;
  QString buttonKey;
  bool buttonEnabled = false;
  bool installed = false;
  QString nameToSelect;

  friend bool operator==(const LocalModelPickerRow&, const LocalModelPickerRow&) = default;
};

}  // namespace corvane
