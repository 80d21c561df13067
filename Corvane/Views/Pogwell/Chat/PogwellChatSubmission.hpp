// What a press of the composer does, as QML reads it: `sends` hands `text` to the session, and
// the field then holds `draft`.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PogwellChatSubmission {
  Q_GADGET
  QML_VALUE_TYPE(pogwellChatSubmission)
  Q_PROPERTY(bool sends MEMBER sends)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString draft MEMBER draft)

 public:
  bool sends = false;
  QString text;
  QString draft;

  friend bool operator==(const PogwellChatSubmission&, const PogwellChatSubmission&) = default;
};

}  // namespace corvane
