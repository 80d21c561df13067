/*
 * Feeds the session's message list to the keyed row model and signals only what differed.
 */
#include "Views/Pogwell/Chat/PogwellMessageListModel.hpp"

#include <algorithm>
#include <vector>

namespace corvane {

PogwellMessageListModel::PogwellMessageListModel(QObject* parent) : KeyedRowListModel(parent) {}

QList<PogwellChatMessage> PogwellMessageListModel::messages() const {
  return {rows().begin(), rows().end()};
}

void PogwellMessageListModel::setMessages(const QList<PogwellChatMessage>& messages) {
  const int oldCount = count();
  // Compared before update() replaces the rows. The size test comes first, because std::equal
  // would otherwise read past the end of a shorter row list.
  const bool same =
      messages.size() == oldCount && std::equal(messages.begin(), messages.end(), rows().begin());
  update(std::vector<PogwellChatMessage>(messages.begin(), messages.end()));
  if (count() != oldCount) {
    Q_EMIT countChanged();
  }
  if (!same) {
    Q_EMIT messagesChanged();
  }
}

}  // namespace corvane
