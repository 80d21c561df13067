// The keyed row model over a small row type: rows that keep their id keep their place (a view's
// persistent index survives), only the ids that differ are removed or inserted, a changed field
// announces only its own role, and the roles are the row's properties.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Components/KeyedRowListModel.hpp"

namespace corvane {
namespace {

// The order of the properties matters: roles are numbered from Qt::UserRole in this order. The
// property rowID has a different name from its member id, so role lookups must use the property
// name.
struct FixtureRow {
  // The gadget is declared in a source file, so its meta-object comes from the .moc file included
  // at the very end. Without that include the property information would not link.
  Q_GADGET
  Q_PROPERTY(QString rowID MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(int count MEMBER count)
  Q_PROPERTY(Qt::CheckState state MEMBER state)

 public:
  QString id;
  QString title;
  int count = 0;
  Qt::CheckState state = Qt::Unchecked;

  // Compares all four fields, which lets the test compare model.rows() with a freshly built list
  // in one expectation.
  friend bool operator==(const FixtureRow&, const FixtureRow&) = default;
};

using Model = KeyedRowListModel<FixtureRow>;

// Rows "id" or "id=title".
std::vector<FixtureRow> fixtureRowsOf(const QStringList& specs) {
  std::vector<FixtureRow> rows;
  for (const QString& spec : specs) {
    const QStringList parts = spec.split(u'=');
    // split() returns at least one part, so at(0) is valid even for an empty spec. value(1) gives
    // an empty title when there is no "=": "a=new" becomes id "a" with title "new", and "a" has no
    // title.
    rows.push_back({.id = parts.at(0), .title = parts.value(1)});
  }
  return rows;
}

// Reads the ids through the role, so it checks what a view would see, while model.rows() is
// compared separately.
QStringList idsOf(const Model& model) {
  QStringList ids;
  for (int position = 0; position < model.rowCount(); ++position) {
    ids.push_back(model.data(model.index(position), Model::role("rowID")).toString());
  }
  return ids;
}

struct RowChange {
  const char* name;
  QStringList before;
  QStringList after;
  // Rows removed and inserted as [first, last] ranges, in the order announced.
  std::vector<std::pair<int, int>> removed;
  std::vector<std::pair<int, int>> inserted;
  // Positions in the new list. When "b" is removed from a, b, c and "c" gets a new title, "c" has
  // already moved from row 2 to row 1, so 1 is expected.
  std::vector<int> changedRows;
};

TEST(KeyedRowListModelTests, OnlyTheRowsBetweenTheFirstAndLastDifferentIdsMove) {
  // In the replacement case "a" and "c" match by id at both ends, leaving only "b" against "x".
  // Row 1 is removed, a row is inserted at 1, and the new title of "a" is announced for row 0
  // without moving it.
  const std::vector<RowChange> changes = {
      {"inserted in the middle", {"a", "b", "c"}, {"a", "b", "x", "y", "c"}, {}, {{2, 3}}, {}},
      {"removed from the middle", {"a", "b", "c", "d"}, {"a", "d"}, {{1, 2}}, {}, {}},
      {"replaced in the middle, a kept title changes",
       {"a", "b", "c"},
       {"a=new", "x", "c"},
       {{1, 1}},
       {{1, 1}},
       {0}},
      {"appended to an empty list", {}, {"a", "b"}, {}, {{0, 1}}, {}},
      {"emptied", {"a", "b"}, {}, {{0, 1}}, {}, {}},
      {"nothing changed", {"a", "b=t"}, {"a", "b=t"}, {}, {}, {}},
      {"a kept row after the difference changes",
       {"a", "b", "c"},
       {"a", "c=new"},
       {{1, 1}},
       {},
       {1}},
  };
  for (const RowChange& change : changes) {
    SCOPED_TRACE(change.name);
    Model model;
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(fixtureRowsOf(change.before));
    // Taken from the old rows before the second update, so kept[i] belongs to before[i]. Qt moves
    // these indexes with insertions and removals and invalidates those whose row is removed; a
    // reset would leave none of them usable.
    std::vector<QPersistentModelIndex> kept;
    for (int position = 0; position < model.rowCount(); ++position) {
      kept.emplace_back(model.index(position));
    }
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.update(fixtureRowsOf(change.after));

    // The expected ids are the specs with everything from "=" on cut away. It works on a copy
    // because replaceInStrings edits the list in place and change is const.
    EXPECT_EQ(idsOf(model),
              QStringList(change.after).replaceInStrings(QRegularExpression("=.*"), QString()));
    EXPECT_EQ(model.rows(), fixtureRowsOf(change.after));
    EXPECT_EQ(reset.count(), 0);
    std::vector<std::pair<int, int>> removedRanges;
    for (const QList<QVariant>& arguments : removed) {
      removedRanges.emplace_back(arguments.at(1).toInt(), arguments.at(2).toInt());
    }
    std::vector<std::pair<int, int>> insertedRanges;
    for (const QList<QVariant>& arguments : inserted) {
      insertedRanges.emplace_back(arguments.at(1).toInt(), arguments.at(2).toInt());
    }
    EXPECT_EQ(removedRanges, change.removed);
    EXPECT_EQ(insertedRanges, change.inserted);
    std::vector<int> changedRows;
    for (const QList<QVariant>& arguments : changed) {
      // Adds one entry per signal, by its top row, so the expected lists also fix how many signals
      // are sent.
      changedRows.push_back(arguments.at(0).toModelIndex().row());
    }
    EXPECT_EQ(changedRows, change.changedRows);
    // A row whose id is still listed is the same row to a view: its index moved, never died.
    // A row whose id stays is the same row to a view: its index may move but holds its id.
    int survivors = 0;
    for (std::size_t position = 0; position < kept.size(); ++position) {
      if (kept[position].isValid()) {
        ++survivors;
        // A surviving index must still lead to the id it was taken from, wherever that row now
        // stands. section() cuts the id out of an "id=title" spec.
        EXPECT_EQ(kept[position].data(Model::role("rowID")).toString(),
                  change.before.at(static_cast<qsizetype>(position)).section(u'=', 0, 0));
      }
    }
    int removedCount = 0;
    for (const auto& [first, last] : change.removed) {
      removedCount += last - first + 1;
    }
    // Keeps the loop above from passing because too few indexes survived. With a, b, c, d reduced
    // to a, d the range 1 to 2 removes two rows, so two of four indexes must be valid.
    EXPECT_EQ(survivors, static_cast<int>(kept.size()) - removedCount);
  }
}

TEST(KeyedRowListModelTests, AChangedFieldAnnouncesOnlyItsOwnRole) {
  Model model;
  model.update({{.id = "a"}, {.id = "b"}});
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // Both ids stay, so no row moves. The first row differs only in count, the second in title and
  // state, and each row gets its own signal because their role lists differ.
  model.update({{.id = "a", .count = 3}, {.id = "b", .title = "t", .state = Qt::Checked}});

  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
  EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{Model::role("count")});
  EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 1);
  // The roles come in property order: title before state.
  EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(),
            (QList<int>{Model::role("title"), Model::role("state")}));
}

TEST(KeyedRowListModelTests, TheRolesAreTheRowsPropertiesAndEnumsReadAsNumbers) {
  Model model;
  model.update({{.id = "a", .title = "A", .count = 2, .state = Qt::PartiallyChecked}});
  EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{Qt::UserRole, "rowID"},
                                                       {Qt::UserRole + 1, "title"},
                                                       {Qt::UserRole + 2, "count"},
                                                       {Qt::UserRole + 3, "state"}}));
  // An unknown property name gives -1, which is no role of the model.
  EXPECT_EQ(Model::role("nothing"), -1);
  const QModelIndex index = model.index(0);
  EXPECT_EQ(model.data(index, Model::role("title")), QVariant(QStringLiteral("A")));
  EXPECT_EQ(model.data(index, Model::role("count")), QVariant(2));
  // The enum property is handed out as an int. The expected variant is built from an int too,
  // since a variant holding the enum would have another type.
  EXPECT_EQ(model.data(index, Model::role("state")), QVariant(int{Qt::PartiallyChecked}));
  EXPECT_FALSE(model.data(index, Qt::DisplayRole).isValid());
  // The four properties take Qt::UserRole to Qt::UserRole + 3, so this is the first role past the
  // end and yields an invalid variant.
  EXPECT_FALSE(model.data(index, Qt::UserRole + 4).isValid());
  EXPECT_EQ(model.positionOf(QStringLiteral("a")), 0);
  // An id that is not listed gives -1, so callers must check the position before they use it as a
  // row.
  EXPECT_EQ(model.positionOf(QStringLiteral("z")), -1);
}

}  // namespace
}  // namespace corvane

#include "KeyedRowListModelTests.moc"
