// The chat's message list model follows the session's list row by row, keyed by message id.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Views/Pogwell/Chat/PogwellMessageListModel.hpp"

namespace corvane {
namespace {

// Fields left out keep their defaults, so two calls with the same arguments give equal messages
// and setMessages can recognise an unchanged list.
PogwellChatMessage message(const QString& id, const QString& content) {
  return {.id = id, .role = "assistant", .content = content};
}

// Looking roles up by name keeps the tests free of role numbers.
int roleOf(const char* name) {
  return PogwellMessageListModel::role(name);
}

TEST(PogwellMessageListModelTests, RowsKeepTheirIdentityWhenMessagesAreAppendedOrGrow) {
  PogwellMessageListModel model;
  // The tester checks the model's signals and indexes on each change. In this mode it logs what it
  // finds, so a failure of the test itself comes from the expectations below.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy counts(&model, &PogwellMessageListModel::countChanged);
  QSignalSpy lists(&model, &PogwellMessageListModel::messagesChanged);

  // The four calls insert a row, insert a second, grow its text and repeat the same list: two
  // insertions, one data change, three list changes.
  model.setMessages({message("1", "hi")});
  model.setMessages({message("1", "hi"), message("2", "Su")});
  model.setMessages({message("1", "hi"), message("2", "Sure.")});
  model.setMessages({message("1", "hi"), message("2", "Sure.")});
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(counts.count(), 2);
  EXPECT_EQ(lists.count(), 3) << "the same list again is no change";
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
  // Argument 2 of dataChanged is the list of changed roles; an empty list would mean all of them.
  EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{roleOf("content")})
      << "only the grown text";
  EXPECT_EQ(model.data(model.index(1), roleOf("content")), "Sure.");
  EXPECT_EQ(model.messages().at(1).content, "Sure.");

  // Opening the thinking changes that role alone.
  PogwellChatMessage opened = message("2", "Sure.");
  opened.hasThinking = true;
  opened.thinking = "Because.";
  model.setMessages({message("1", "hi"), opened});
  // Adding the thinking above emitted a change of its own, which must not count towards the next
  // check.
  changed.clear();
  opened.thinkingExpanded = true;
  model.setMessages({message("1", "hi"), opened});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{roleOf("thinkingExpanded")});

  // Cleared, then a new conversation: old rows go, new ones come.
  model.setMessages({});
  EXPECT_EQ(model.count(), 0);
  model.setMessages({message("3", "new")});
  // Rows "1" and "2" leave together in a single removal.
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(model.data(model.index(0), roleOf("messageID")), "3");
  // Holds for the whole test: a reset would make a view discard its delegates and their state.
  EXPECT_EQ(resets.count(), 0);
}

TEST(PogwellMessageListModelTests, TheRolesAreTheMessagesFieldsUnderTheNamesTheRowReads) {
  PogwellMessageListModel model;
  const QHash<int, QByteArray> names = model.roleNames();
  for (const char* name : {"messageID", "messageRole", "content", "hasThinking", "thinking",
                           "thinkingExpanded", "actions"}) {
    // Values below UserRole belong to Qt's own roles.
    EXPECT_GE(roleOf(name), Qt::UserRole) << name;
    EXPECT_EQ(names.value(roleOf(name)), name);
  }
  // Equal to the number of names checked above, so no further role exists.
  EXPECT_EQ(names.size(), 7);
}

}  // namespace
}  // namespace corvane
