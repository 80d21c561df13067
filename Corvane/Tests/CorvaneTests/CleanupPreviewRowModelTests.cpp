// The preview list's row model: a new list of rows is applied row by row, so rows that keep their
// id keep their place in the view (only their values change), and only the rows between the
// first and last difference are removed and inserted; it tells whether the categories changed.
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
  // A spec without "=" gives a single part, and value(1) then yields an empty string rather than
  // failing, so "header:a" becomes a row with an empty value. "item:a:1=on" becomes the id
  // "item:a:1" with the value "on".
  QVariantList rows;
  for (const QString& spec : specs) {
    const QStringList parts = spec.split(u'=');
    rows.push_back(QVariantMap{{QStringLiteral("id"), parts.at(0)},
                               {QStringLiteral("value"), parts.value(1)}});
  }
  return rows;
}

// Reads the rows back through data(), as a view would, and writes them in the notation rowsOf
// takes. A row with an empty value is written as its id alone, so a list put through rowsOf and
// the model can be compared with the specs it came from.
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

// One step from a list already shown to the next one. The removed and inserted fields count rows,
// not signals; changedRows holds the row of each dataChanged signal, in the order they were sent.
struct Change {
  const char* name;
  QStringList before;
  QStringList after;
  int removed;
  int inserted;
  std::vector<int> changedRows;
  bool categoriesChanged;
};

TEST(CleanupPreviewRowModelTests, RowsThatKeepTheirIdStayAndOnlyTheDifferenceMoves) {
  // Ids as the page builds them: "header:<category>", "item:<category>:<id>", "more:<category>".
  const std::vector<Change> changes = {
      {"a tick changes one row's value",
       {"header:a", "item:a:1", "item:a:2", "header:b"},
       {"header:a", "item:a:1=on", "item:a:2", "header:b"},
       0,
       0,
       {1},
       false},
      {"an opened category inserts its rows",
       {"header:a", "header:b", "header:c"},
       {"header:a", "header:b", "item:b:1", "item:b:2", "header:c"},
       0,
       2,
       {},
       false},
      {"a closed category removes its rows",
       {"header:a", "item:a:1", "item:a:2", "header:b"},
       {"header:a", "header:b"},
       2,
       0,
       {},
       false},
      {"a more row replaced by items, the next value changed",
       {"header:a", "item:a:1", "more:a", "header:b"},
       {"header:a", "item:a:1", "item:a:2", "header:b=open"},
       1,
       1,
       {3},
       false},
      {"a new category at the end", {"header:a"}, {"header:a", "header:b"}, 0, 1, {}, true},
      {"two categories change places",
       {"header:a", "header:b"},
       {"header:b", "header:a"},
       2,
       2,
       {},
       true},
      {"everything new", {"header:a", "header:b"}, {"header:c"}, 2, 1, {}, true},
      {"from nothing", {}, {"header:a", "item:a:1"}, 0, 2, {}, true},
      {"to nothing", {"header:a", "item:a:1"}, {}, 2, 0, {}, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    CleanupPreviewRowModel model;
    // The tester is attached before the first update, so the filling of the empty model is checked
    // as well as the change. In Fatal mode a broken model contract ends the program at the faulty
    // signal.
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(rowsOf(change.before));
    // The spies start after the first update, so they count only what the second one does.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.update(rowsOf(change.after));

    EXPECT_EQ(specsOf(model), change.after);
    // A reset would also end with the right rows, but a view would lose its place, so it has to be
    // ruled out separately.
    EXPECT_EQ(reset.count(), 0);
    int removedRows = 0;
    for (const QList<QVariant>& arguments : removed) {
      // The arguments are parent, first and last, with last included: closing a category removes
      // rows 1 to 2, which is 2 - 1 + 1 = 2 rows. Summing lets the model split the work over
      // several signals.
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
      // Only the top left index is read, so a signal spanning several rows would count as its
      // first row.
      changedRows.push_back(arguments.at(0).toModelIndex().row());
    }
    EXPECT_EQ(changedRows, change.changedRows);
    EXPECT_EQ(model.categoriesChanged(), change.categoriesChanged);
  }
}

TEST(CleanupPreviewRowModelTests, FindsARowByItsId) {
  CleanupPreviewRowModel model;
  model.update(rowsOf({"header:userCache", "item:userCache:a", "header:trash"}));
  EXPECT_EQ(model.indexOf(QStringLiteral("header:trash")), 2);
  EXPECT_EQ(model.indexOf(QStringLiteral("header:xcode")), -1);
  // The role's name is what a QML delegate uses to reach the row's map, so renaming it would break
  // bindings the compiler does not check.
  EXPECT_EQ(model.roleNames().value(CleanupPreviewRowModel::rowRole), QByteArrayLiteral("row"));
}

}  // namespace
}  // namespace corvane
