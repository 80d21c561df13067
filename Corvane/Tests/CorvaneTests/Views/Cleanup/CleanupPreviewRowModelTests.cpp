// The preview list's row model: a new list of rows is applied row by row, so rows that keep their
// id keep their place in the view (only their changed fields are announced), and only the rows
// between the first and last difference are removed and inserted; it tells whether the
// categories changed. Each field of a row is a role.
#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Cleanup/CleanupPreviewRowModel.hpp"

namespace corvane {
namespace {

// Rows "id" or "id=title"; ids that begin with "header:" are header rows.
std::vector<CleanupPreviewRow> rowsOf(const QStringList& specs) {
  std::vector<CleanupPreviewRow> rows;
  for (const QString& spec : specs) {
    // A spec without "=" splits into one part, so at(0) exists for each spec while value(1) falls
    // back to an empty string: "header:a" gets an empty title, "item:a:1=on" gets the id
    // "item:a:1" and the title "on".
    const QStringList parts = spec.split(u'=');
    CleanupPreviewRow row;
    row.id = parts.at(0);
    row.kind = row.id.startsWith(QStringLiteral("header:")) ? CleanupPreviewRow::Kind::Header
                                                            : CleanupPreviewRow::Kind::Item;
    row.title = parts.value(1);
    rows.push_back(row);
  }
  return rows;
}

// Reads the rows back through index() and data(), the path a view takes, and writes them in the
// notation rowsOf() parses, so a list can be compared with the specs it was built from. An empty
// title is written without "=", or an untouched row would not match its spec.
QStringList specsOf(const CleanupPreviewRowModel& model) {
  QStringList specs;
  for (int position = 0; position < model.rowCount(); ++position) {
    const QModelIndex index = model.index(position);
    const QString title = model.data(index, CleanupPreviewRowModel::role("title")).toString();
    specs.push_back(model.data(index, CleanupPreviewRowModel::role("rowID")).toString() +
                    (title.isEmpty() ? QString() : u'=' + title));
  }
  return specs;
}

// The counts are rows, not signals, so the model may announce a range in one signal or several.
// The row numbers in changedRows are listed in the order the signals arrive.
struct Change {
  const char* name;
  QStringList before;
  QStringList after;
  int removed;
  int inserted;
  std::vector<int> changedRows;
  bool categoriesChanged;
};

// Rows are matched by id from both ends. In the "more row" case header:a and item:a:1 match at the
// front and header:b at the back, which leaves one row to remove and one to insert, and header:b
// only announces its new title at row 3. When two categories change places neither end matches, so
// both rows go and both come back.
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
    // The tester listens to the model's signals and aborts the run when they contradict its
    // contents. It is declared after the model so that it is destroyed first.
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The starting rows go in before the spies exist, so their own insertions are not counted as
    // part of the change.
    model.update(rowsOf(change.before));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.update(rowsOf(change.after));

    EXPECT_EQ(specsOf(model), change.after);
    // A reset would also end with the right rows, but a view would lose its place in the list, so
    // comparing the contents alone is not enough.
    EXPECT_EQ(reset.count(), 0);
    int removedRows = 0;
    for (const QList<QVariant>& arguments : removed) {
      // Arguments 1 and 2 are the first and last row, both inclusive: closing a category that held
      // rows 1 and 2 gives 2 - 1 + 1 = 2.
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
      // Only the field that changed is announced, so a view re-reads nothing else.
      EXPECT_EQ(arguments.at(2).value<QList<int>>(),
                QList<int>{CleanupPreviewRowModel::role("title")});
    }
    EXPECT_EQ(changedRows, change.changedRows);
    // Order counts as well as membership: swapping header:a and header:b gives true, while
    // opening, closing or retitling a category gives false.
    EXPECT_EQ(model.categoriesChanged(), change.categoriesChanged);
  }
}

TEST(CleanupPreviewRowModelTests, FindsARowByItsId) {
  CleanupPreviewRowModel model;
  model.update(rowsOf({"header:userCache", "item:userCache:a", "header:trash"}));
  EXPECT_EQ(model.indexOf(QStringLiteral("header:trash")), 2);
  // An id that is not in the list gives -1, so a caller has to check before using the result as a
  // row.
  EXPECT_EQ(model.indexOf(QStringLiteral("header:xcode")), -1);
}

TEST(CleanupPreviewRowModelTests, EachFieldIsARoleOfItsOwn) {
  CleanupPreviewRowModel model;
  CleanupPreviewRow row;
  row.id = QStringLiteral("item:userCache:a");
  row.kind = CleanupPreviewRow::Kind::Item;
  row.tag = {QStringLiteral("In Use"), CVTone::Tone::Warning, QStringLiteral("why")};
  row.paths = {QStringLiteral("~/a"), QStringLiteral("~/b")};
  model.update({row});
  const QHash<int, QByteArray> names = model.roleNames();
  EXPECT_EQ(names.value(CleanupPreviewRowModel::role("rowID")), QByteArrayLiteral("rowID"));
  EXPECT_EQ(names.value(CleanupPreviewRowModel::role("tag")), QByteArrayLiteral("tag"));
  // The set folds equal names together, so its size falls below that of the hash as soon as two
  // roles share a name.
  EXPECT_EQ(QSet<QByteArray>(names.begin(), names.end()).size(), names.size()) << "unique names";
  const QModelIndex index = model.index(0);
  EXPECT_EQ(model.data(index, CleanupPreviewRowModel::role("kind")).toInt(),
            CleanupPreviewRowKind::Item);
  EXPECT_EQ(model.data(index, CleanupPreviewRowModel::role("tag")).value<CleanupStatusTag>(),
            row.tag);
  EXPECT_EQ(model.data(index, CleanupPreviewRowModel::role("paths")).toStringList(), row.paths);
  // The model offers no text under Qt's standard display role; a delegate has to ask for the named
  // roles.
  EXPECT_FALSE(model.data(index, Qt::DisplayRole).isValid());
}

}  // namespace
}  // namespace corvane
