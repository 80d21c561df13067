// The assistant chat's messages as a list model, the QML type `PogwellMessageListModel`: set
// `messages` to the session's list (objects with "id", "role", "content", "thinking",
// "thinkingExpanded", "actions") and the model follows it row by row, keyed by the message id,
// so rows keep their identity (and the list its place) when a message is appended, grows or has
// its thinking opened. Roles: `messageID`, `messageRole`, `content`, `thinking` (undefined when
// there is none), `thinkingExpanded`, `actions`.
#pragma once

#include <QAbstractListModel>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class PogwellMessageListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList messages READ messages WRITE setMessages NOTIFY messagesChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    MessageID = Qt::UserRole + 1,
    MessageRole,
    Content,
    Thinking,
    ThinkingExpanded,
    Actions
  };
  Q_ENUM(Role)

  explicit PogwellMessageListModel(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PogwellMessageListModel)
  ~PogwellMessageListModel() override;

  [[nodiscard]] QVariantList messages() const { return messages_; }
  // Rows whose id stays in place are updated; from the first row whose id differs, the old rows
  // are removed and the new ones inserted.
  void setMessages(const QVariantList& messages);
  [[nodiscard]] int count() const { return static_cast<int>(messages_.size()); }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void messagesChanged();
  void countChanged();

 private:
  QVariantList messages_;
};

}  // namespace corvane
