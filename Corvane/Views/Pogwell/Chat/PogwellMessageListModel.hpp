// The assistant chat's messages as a list model, the QML type `PogwellMessageListModel`: set
// `messages` to the session's list and the model follows it row by row, keyed by the message id,
// so rows keep their identity (and the list its place) when a message is appended, grows or has
// its thinking opened. The roles are the message's properties.
#pragma once

#include <QList>

#include <QtQml/qqmlregistration.h>

#include "Views/Components/KeyedRowListModel.hpp"
#include "Views/Pogwell/Chat/PogwellChatMessage.hpp"

namespace corvane {

class PogwellMessageListModel : public KeyedRowListModel<PogwellChatMessage> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QList<corvane::PogwellChatMessage> messages READ messages WRITE setMessages NOTIFY
                 messagesChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  explicit PogwellMessageListModel(QObject* parent = nullptr);

  [[nodiscard]] QList<PogwellChatMessage> messages() const;
  void setMessages(const QList<PogwellChatMessage>& messages);
  [[nodiscard]] int count() const { return rowCount(); }

 Q_SIGNALS:
  void messagesChanged();
  void countChanged();
};

}  // namespace corvane
