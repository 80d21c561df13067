// The preview list's row model: a new list of rows is applied row by row, so rows that keep their
// id keep their place in the view (only their values change), and only the rows between the
// first and last difference are removed and inserted.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Cleanup/CleanupPreviewRowModel.hpp"

namespace corvane {
namespace {

// Rows "id" or "id=value".
QVariantList rowsOf(const QStringList& specs) {
  QVariantList rows;
  for (const QString& spec : specs) {
    const QStringList parts = spec.split(u'=');
    rows.push_back(QVariantMap{{QStringLiteral("id"), parts.at(0)},
                               {QStringLiteral("value"), parts.value(1)}});
  }
  return rows;
}

QStringList specsOf(const CleanupPreviewRowModel& model) {
  QStringList specs;
  for (int position = 0; position < model.rowCount(); ++position) {
    const QVariantMap row =
        model.data(model.index(position), CleanupPreviewRowModel::rowRole).toMap();
    const QString value = row.value(QStringLiteral("value")).toString();
    specs.push_back(row.value(QStringLiteral("id")).toString() +
                    (value.isEmpty() ? QString() : u'=' + value));
  }
  return specs;
}

struct Change {
  const char* name;
  QStringList before;
  QStringList after;
  int removed;
  int inserted;
  std::vector<int> changedRows;
};

TEST(CleanupPreviewRowModelTests, RowsThatKeepTheirIdStayAndOnlyTheDifferenceMoves) {
  const std::vector<Change> changes = {
      {"a tick changes one row's value",
       {"h:a", "i:a:1", "i:a:2", "h:b"},
       {"h:a", "i:a:1=on", "i:a:2", "h:b"},
       0,
       0,
       {1}},
      {"an opened category inserts its rows",
       {"h:a", "h:b", "h:c"},
       {"h:a", "h:b", "i:b:1", "i:b:2", "h:c"},
       0,
       2,
       {}},
      {"a closed category removes its rows",
       {"h:a", "i:a:1", "i:a:2", "h:b"},
       {"h:a", "h:b"},
       2,
       0,
       {}},
      {"a new category at the end", {"h:a"}, {"h:a", "h:b"}, 0, 1, {}},
      {"a more row replaced by items, the next value changed",
       {"h:a", "i:a:1", "m:a", "h:b"},
       {"h:a", "i:a:1", "i:a:2", "h:b=open"},
       1,
       1,
       {3}},
      {"everything new", {"h:a", "h:b"}, {"h:c"}, 2, 1, {}},
      {"from nothing", {}, {"h:a", "i:a:1"}, 0, 2, {}},
      {"to nothing", {"h:a", "i:a:1"}, {}, 2, 0, {}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    CleanupPreviewRowModel model;
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(rowsOf(change.before));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.update(rowsOf(change.after));

    EXPECT_EQ(specsOf(model), change.after);
    EXPECT_EQ(reset.count(), 0);
    int removedRows = 0;
    for (const QList<QVariant>& arguments : removed) {
      removedRows += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
    }
    int insertedRows = 0;
    for (const QList<QVariant>& arguments : inserted) {
      insertedRows += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
    }
    EXPECT_EQ(removedRows, change.removed);
    EXPECT_EQ(insertedRows, change.inserted);
    std::vector<int> changedRows;
    for (const QList<QVariant>& arguments : changed) {
      changedRows.push_back(arguments.at(0).toModelIndex().row());
    }
    EXPECT_EQ(changedRows, change.changedRows);
  }
}

TEST(CleanupPreviewRowModelTests, FindsARowByItsId) {
  CleanupPreviewRowModel model;
  model.update(rowsOf({"header:userCache", "item:userCache:a", "header:trash"}));
  EXPECT_EQ(model.indexOf(QStringLiteral("header:trash")), 2);
  EXPECT_EQ(model.indexOf(QStringLiteral("header:xcode")), -1);
  EXPECT_EQ(model.roleNames().value(CleanupPreviewRowModel::rowRole), QByteArrayLiteral("row"));
}

}  // namespace
}  // namespace corvane
