// One message of the chat as its row shows it. Each property is also a role of the message list
// model, named like the property.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Pogwell/Chat/PogwellChatAction.hpp"

namespace corvane {

struct PogwellChatMessage {
  Q_GADGET
  QML_VALUE_TYPE(pogwellChatMessage)
  Q_PROPERTY(QString messageID MEMBER id)
  // The role's raw value: "user", "assistant" or "system".
  Q_PROPERTY(QString messageRole MEMBER role)
  Q_PROPERTY(QString content MEMBER content)
  Q_PROPERTY(bool hasThinking MEMBER hasThinking)
  // Empty without thinking.
  Q_PROPERTY(QString thinking MEMBER thinking)
  Q_PROPERTY(bool thinkingExpanded MEMBER thinkingExpanded)
  Q_PROPERTY(QList<corvane::PogwellChatAction> actions MEMBER actions)

 public:
  QString id;
  QString role;
  QString content;
  bool hasThinking = false;
  QString thinking;
  bool thinkingExpanded = false;
  QList<PogwellChatAction> actions;

  friend bool operator==(const PogwellChatMessage&, const PogwellChatMessage&) = default;
};

}  // namespace corvane
