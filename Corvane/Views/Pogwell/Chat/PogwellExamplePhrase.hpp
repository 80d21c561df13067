// One example prompt of the chat's empty state: the chip's label and the line it sends, both in
// the interface language.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PogwellExamplePhrase {
  Q_GADGET
  QML_VALUE_TYPE(pogwellExamplePhrase)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString text MEMBER text)

 public:
  QString label;
  QString text;

  friend bool operator==(const PogwellExamplePhrase&, const PogwellExamplePhrase&) = default;
};

}  // namespace corvane
