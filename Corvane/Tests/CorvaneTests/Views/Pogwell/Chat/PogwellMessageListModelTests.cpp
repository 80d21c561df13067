// The chat's message list model follows the session's list row by row, keyed by message id.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "Views/Pogwell/Chat/PogwellMessageListModel.hpp"

namespace corvane {
namespace {

QVariantMap message(const QString& id, const QString& content) {
  return {{"id", id},
          {"role", "assistant"},
          {"content", content},
          {"thinking", QVariant()},
          {"thinkingExpanded", false},
          {"actions", QVariantList()}};
}

TEST(PogwellMessageListModelTests, RowsKeepTheirIdentityWhenMessagesAreAppendedOrGrow) {
  PogwellMessageListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

  model.setMessages({message("1", "hi")});
  model.setMessages({message("1", "hi"), message("2", "Su")});
  model.setMessages({message("1", "hi"), message("2", "Sure.")});
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(model.data(model.index(1), PogwellMessageListModel::Content), "Sure.");
  EXPECT_EQ(model.roleNames().value(PogwellMessageListModel::MessageRole), "messageRole");

  // Cleared, then a new conversation: old rows go, new ones come.
  model.setMessages({});
  EXPECT_EQ(model.count(), 0);
  model.setMessages({message("3", "new")});
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(model.data(model.index(0), PogwellMessageListModel::MessageID), "3");
  EXPECT_EQ(resets.count(), 0);
}

}  // namespace
}  // namespace corvane
