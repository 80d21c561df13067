#include "Views/Pogwell/Chat/PogwellMessageListModel.hpp"

#include <QVariantMap>
#include <algorithm>

namespace corvane {
namespace {

QString idOf(const QVariant& message) {
  return message.toMap().value(QStringLiteral("id")).toString();
}

}  // namespace

PogwellMessageListModel::PogwellMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

PogwellMessageListModel::~PogwellMessageListModel() = default;

void PogwellMessageListModel::setMessages(const QVariantList& messages) {
  const qsizetype oldCount = messages_.size();
  const qsizetype shared = std::min(oldCount, messages.size());
  qsizetype same = 0;
  while (same < shared && idOf(messages_[same]) == idOf(messages[same])) {
    ++same;
  }
  for (qsizetype row = 0; row < same; ++row) {
    if (messages_[row] != messages[row]) {
      messages_[row] = messages[row];
      const QModelIndex changed = index(static_cast<int>(row));
      Q_EMIT dataChanged(changed, changed);
    }
  }
  if (same < oldCount) {
    beginRemoveRows({}, static_cast<int>(same), static_cast<int>(oldCount - 1));
    messages_.erase(messages_.begin() + same, messages_.end());
    endRemoveRows();
  }
  if (same < messages.size()) {
    beginInsertRows({}, static_cast<int>(same), static_cast<int>(messages.size() - 1));
    messages_.append(messages.mid(same));
    endInsertRows();
  }
  if (messages_.size() != oldCount) {
    Q_EMIT countChanged();
  }
  Q_EMIT messagesChanged();
}

int PogwellMessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant PogwellMessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) {
    return {};
  }
  const QVariantMap message = messages_[index.row()].toMap();
  switch (role) {
    case MessageID:
      return message.value(QStringLiteral("id"));
    case MessageRole:
      return message.value(QStringLiteral("role"));
    case Content:
      return message.value(QStringLiteral("content"));
    case Thinking:
      return message.value(QStringLiteral("thinking"));
    case ThinkingExpanded:
      return message.value(QStringLiteral("thinkingExpanded"));
    case Actions:
      return message.value(QStringLiteral("actions"));
    default:
      return {};
  }
}

QHash<int, QByteArray> PogwellMessageListModel::roleNames() const {
  return {{MessageID, "messageID"}, {MessageRole, "messageRole"},           {Content, "content"},
          {Thinking, "thinking"},   {ThinkingExpanded, "thinkingExpanded"}, {Actions, "actions"}};
}

}  // namespace corvane
