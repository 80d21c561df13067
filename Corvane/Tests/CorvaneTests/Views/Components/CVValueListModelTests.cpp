// The list model that keeps its rows by place: a new list changes only the rows whose value
// differs, adds rows only at the end and removes rows only from the end, so the views over it
// keep their delegates; the same list again announces nothing.
#include <QAbstractItemModelTester>
#include <QPoint>
#include <QSignalSpy>
#include <QStringList>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Components/CVValueListModel.hpp"

namespace corvane {
namespace {

// Wraps each name in a one-entry map under "name". Every call builds new maps, so when a test sets
// the same names twice the two lists are equal but separately built, and the model has to compare
// row contents to stay silent.
QVariantList valuesOf(const QStringList& names) {
  QVariantList values;
  for (const QString& name : names) {
    values.append(QVariantMap{{QStringLiteral("name"), name}});
  }
  return values;
}

QStringList namesOf(const CVValueListModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) {
    // Reads back through index() and data(), as a view would, and undoes the wrapping of valuesOf.
    // A row without a map or a name would come out as an empty string and show up in the
    // comparison.
    names.append(model.data(model.index(row), CVValueListModel::EntryRole)
                     .toMap()
                     .value(QStringLiteral("name"))
                     .toString());
  }
  return names;
}

struct ListChange {
  const char* name;
  QStringList before;
  QStringList after;
  // Rows kept in place whose value differs, in ascending order. Rows added or removed at the end
  // are counted in the next two fields and do not appear here.
  std::vector<int> changedRows;
  int inserted;
  int removed;
};

TEST(CVValueListModelTests, ANewListChangesRowsInPlaceAndMovesOnlyTheEnd) {
  const std::vector<ListChange> changes = {
      {"a new reading in one row", {"a", "b", "c"}, {"a", "B", "c"}, {1}, 0, 0},
      {"every row refilled", {"a", "b"}, {"x", "y"}, {0, 1}, 0, 0},
      {"a longer list", {"a", "b"}, {"a", "b", "c", "d"}, {}, 2, 0},
      {"a shorter list with a change", {"a", "b", "c"}, {"z", "b"}, {0}, 0, 1},
      {"from nothing", {}, {"a"}, {}, 1, 0},
      {"to nothing", {"a", "b"}, {}, {}, 0, 2},
      {"the same list", {"a", "b"}, {"a", "b"}, {}, 0, 0},
  };
  for (const ListChange& change : changes) {
    CVValueListModel model;
    // The tester is attached before the first fill, so that fill is checked too. In Fatal mode a
    // broken model rule ends the run at the signal that broke it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setValues(valuesOf(change.before));
    // The spies are created after the first setValues, so they record only the step from before to
    // after.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy announced(&model, &CVValueListModel::valuesChanged);

    model.setValues(valuesOf(change.after));

    EXPECT_EQ(namesOf(model), change.after) << change.name;
    EXPECT_EQ(model.count(), change.after.size()) << change.name;
    std::vector<int> changedRows;
    // Each dataChanged carries its first and last index, and the range is spread into single rows.
    // "Every row refilled" therefore passes with one signal for rows 0 to 1 as well as with one
    // signal per row.
    for (const QList<QVariant>& arguments : changed) {
      const auto first = arguments.at(0).value<QModelIndex>().row();
      const auto last = arguments.at(1).value<QModelIndex>().row();
      for (int row = first; row <= last; ++row) {
        changedRows.push_back(row);
      }
    }
    EXPECT_EQ(changedRows, change.changedRows) << change.name;
    int insertedRows = 0;
    for (const QList<QVariant>& arguments : inserted) {
      // Arguments 1 and 2 are the first and last row, both inclusive. Growing from two rows to
      // four gives first 2 and last 3, so 3 - 2 + 1 = 2 rows.
      insertedRows += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
      // The insertion has to start at the old size. This also demands one block: a second signal
      // would start beyond that row and fail here.
      EXPECT_EQ(arguments.at(1).toInt(), change.before.size()) << change.name << ": at the end";
    }
    EXPECT_EQ(insertedRows, change.inserted) << change.name;
    int removedRows = 0;
    for (const QList<QVariant>& arguments : removed) {
      removedRows += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
      // The removal has to start at the new size. Going from three rows to two removes row 2, and
      // emptying the list removes from row 0.
      EXPECT_EQ(arguments.at(1).toInt(), change.after.size()) << change.name << ": at the end";
    }
    EXPECT_EQ(removedRows, change.removed) << change.name;
    EXPECT_EQ(reset.count(), 0) << change.name << ": rows are never all made anew";
    // One announcement is expected per differing list, however many rows changed, and none when
    // both lists are equal.
    EXPECT_EQ(announced.count(), change.before == change.after ? 0 : 1) << change.name;
  }
}

TEST(CVValueListModelTests, EachRowIsItsValueUnderOneRole) {
  CVValueListModel model;
  model.setValues({QStringLiteral("text"), 7});
  EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{CVValueListModel::EntryRole, "entry"}}));
  EXPECT_EQ(model.data(model.index(0), CVValueListModel::EntryRole),
            QVariant(QStringLiteral("text")));
  EXPECT_EQ(model.data(model.index(1), CVValueListModel::EntryRole), QVariant(7));
  // The value is offered under EntryRole alone, so a standard role yields an invalid variant.
  EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
  // Row 2 is one past the end, so index() gives an invalid index and data() has to answer it with
  // an invalid variant.
  EXPECT_FALSE(model.data(model.index(2), CVValueListModel::EntryRole).isValid());
}

// QML hands the model typed lists from C++ as well as arrays; both become rows, and a list of
// the same values changes nothing.
TEST(CVValueListModelTests, ATypedListBecomesRowsOfItsElements) {
  CVValueListModel model;
  const QList<QPoint> points = {{1, 2}, {3, 4}};
  // The variant holds a QList<QPoint>, not a QVariantList, so the model has to go through the
  // typed container and wrap each element itself.
  model.setValuesFrom(QVariant::fromValue(points));
  ASSERT_EQ(model.count(), 2);
  EXPECT_EQ(model.data(model.index(1), CVValueListModel::EntryRole), QVariant(QPoint(3, 4)));
  QSignalSpy announced(&model, &CVValueListModel::valuesChanged);
  model.setValuesFrom(QVariant::fromValue(points));
  EXPECT_EQ(announced.count(), 0);
  // A plain QVariantList takes the same entry point and replaces the two points with one row.
  model.setValuesFrom(QVariantList{QStringLiteral("text")});
  EXPECT_EQ(model.data(model.index(0), CVValueListModel::EntryRole),
            QVariant(QStringLiteral("text")));
  // A value that is not a list clears the row left by the step before instead of keeping it.
  model.setValuesFrom(QVariant(7));
  EXPECT_EQ(model.count(), 0) << "a value that is no list is no rows";
}

}  // namespace
}  // namespace corvane
