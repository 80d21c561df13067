// The overlay's literal texts in the interface language: the pet menu's and the header's labels.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PogwellOverlayTexts {
  Q_GADGET
  QML_VALUE_TYPE(pogwellOverlayTexts)
  Q_PROPERTY(QString openChat MEMBER openChat)
  Q_PROPERTY(QString resetPosition MEMBER resetPosition)
  Q_PROPERTY(QString minimizeChat MEMBER minimizeChat)
  Q_PROPERTY(QString intensityTooltip MEMBER intensityTooltip)

 public:
  QString openChat;
  QString resetPosition;
  QString minimizeChat;
  QString intensityTooltip;

  friend bool operator==(const PogwellOverlayTexts&, const PogwellOverlayTexts&) = default;
};

}  // namespace corvane
