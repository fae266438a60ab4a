/*
 * Tests RowTableModel<Line> over five rows and four columns. The tests check that sorting is
 * stable both ways, that rows without a rate go last, and that columns without a sorter or out of
 * range leave the order alone. They also check cells, headers and alignment, that persistent
 * indexes follow their row through a sort, and that replacing the columns clears the sort. Each
 * test attaches a fatal QAbstractItemModelTester before setRows, so any inconsistent model signal
 * during a reset or sort fails the test.
 */
#include "RowTableModel.h"

#include "CaseNames.h"
#include "Support/QStringPrinter.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

using CaseNames::PrintTo;

struct Line {
    QString name;
    qint64 hr = 0;
    Ratio era;
};

// Name and HR sort by key and ERA sorts by rate. Note has a null sorter, which the
// ColumnThatDoesNotSort case shows leaves rows in insertion order.
std::vector<RowColumn<Line>> columns() {
    return {
        {"Name", [](const Line& l) { return l.name; }, sortByKey<Line>([](const Line& l) { return l.name; })},
        {"HR", [](const Line& l) { return QString::number(l.hr); },
         sortByKey<Line>([](const Line& l) { return l.hr; }), Qt::AlignRight | Qt::AlignVCenter},
        {"ERA", [](const Line& l) { return twoDecimalText(l.era); },
         sortByRate<Line>([](const Line& l) { return l.era; }), Qt::AlignRight | Qt::AlignVCenter},
        {"Note", [](const Line&) { return QStringLiteral("-"); }, nullptr},
    };
}

// Names in order; B and D tie on HR, A has no ERA (no out recorded), C and E tie on ERA.
std::vector<Line> lines() {
    // B's ratio of 9 and 3 displays as "3.00" and D's ratio of 27 and 9 sorts level with it, while
    // C and E tie the same way with 1 and 1 and 2 and 2.
    return {{"B", 3, {9, 3}}, {"A", 5, {}}, {"D", 3, {27, 9}}, {"C", 1, {1, 1}}, {"E", 7, {2, 2}}};
}

// Reads column 0 through the display role, so the result shows the model's current row order.
QStringList namesIn(const RowTableModel<Line>& model) {
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.data(model.index(r, 0), Qt::DisplayRole).toString();
    return names;
}

struct SortCase {
    const char* label;
    int column;
    Qt::SortOrder order;
    QStringList names;
};
class RowTableModelSortTest : public testing::TestWithParam<SortCase> {};

TEST_P(RowTableModelSortTest, SortsStablyBothWays) {
    const SortCase& c = GetParam();
    RowTableModel<Line> model(columns());
    // Constructed before setRows so the reset and the later sort are both checked.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(lines());
    model.sort(c.column, c.order);
    EXPECT_EQ(namesIn(model), c.names);
}

// Traced on HR ascending, the order is C(1), B(3), D(3), A(5), E(7); descending reverses it but
// keeps B ahead of D. On ERA, A's empty ratio stays last in both directions. Columns 3 and 9 give
// the unsorted input order.
INSTANTIATE_TEST_SUITE_P(
    RowTableModel, RowTableModelSortTest,
    testing::Values(SortCase{"NameUp", 0, Qt::AscendingOrder, {"A", "B", "C", "D", "E"}},
                    SortCase{"NameDown", 0, Qt::DescendingOrder, {"E", "D", "C", "B", "A"}},
                    SortCase{"NumberUpTiesKeepOrder", 1, Qt::AscendingOrder, {"C", "B", "D", "A", "E"}},
                    SortCase{"NumberDownTiesKeepOrder", 1, Qt::DescendingOrder, {"E", "A", "B", "D", "C"}},
                    SortCase{"RateUpMissingLast", 2, Qt::AscendingOrder, {"C", "E", "B", "D", "A"}},
                    SortCase{"RateDownMissingLast", 2, Qt::DescendingOrder, {"B", "D", "C", "E", "A"}},
                    SortCase{"ColumnThatDoesNotSort", 3, Qt::AscendingOrder, {"B", "A", "D", "C", "E"}},
                    SortCase{"NoSuchColumn", 9, Qt::AscendingOrder, {"B", "A", "D", "C", "E"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RowTableModelTest, CellsHeadersAndAlignment) {
    RowTableModel<Line> model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(lines());
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "HR");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "3.00");
    // Row 1 is A, whose empty ratio displays as "-".
    EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), "-");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST(RowTableModelTest, SelectionFollowsItsRowAndNewRowsOrColumnsRebuild) {
    RowTableModel<Line> model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(lines());
    // This is D's HR cell; sorting HR descending gives E, A, B, D, C, so the index must move to
    // row 3.
    const QPersistentModelIndex d = model.index(2, 1);
    model.sort(1, Qt::DescendingOrder);
    ASSERT_TRUE(d.isValid());
    EXPECT_EQ(d.row(), 3);
    EXPECT_EQ(model.row(d.row()).name, "D");
    EXPECT_EQ(model.sortColumn(), 1);
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);

    // A category toggle: headers and cells change at once, also over an empty list.
    model.setRows({});
    // The new columns are ERA then Name. The sort column resets to -1, so rows set afterwards stay
    // in the given order and row 4's column 1 reads "E".
    model.setColumns({columns()[2], columns()[0]});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "ERA");
    EXPECT_EQ(model.sortColumn(), -1);
    model.setRows(lines());
    EXPECT_EQ(model.data(model.index(4, 1), Qt::DisplayRole).toString(), "E");
}

} // namespace
