// Columns fitted to their rows, and columns that share the room a table's other columns leave.
#include "PageTable.h"
#include "ViewFixture.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {

class FitColumnsToRows : public ViewFixture {};

// A season's games table: club names and dates repeat, game numbers are unique, and the widest text of
// a column may stand in a single row anywhere.
TEST_F(FitColumnsToRows, FitsEachColumnToItsWidestCellAsMeasuringEveryCellDoes) {
    const QStringList clubs = {QStringLiteral("Chicago Cubs"), QStringLiteral("New York Mets"),
                               QStringLiteral("San Diego Padres"), QStringLiteral("Boston Red Sox")};
    const QStringList days = {QStringLiteral("Apr 1, 2019"), QStringLiteral("May 12, 2019"),
                              QStringLiteral("Sep 30, 2019")};
    const int rows = 2430;
    QStandardItemModel model(rows, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Home"), QStringLiteral("#"), QStringLiteral("D")});
    for (int row = 0; row < rows; ++row) {
        const QString club = row == 1717 ? QStringLiteral("Los Angeles Angels of Anaheim") : clubs[row % 4];
        model.setItem(row, 0, new QStandardItem(club));
        model.setItem(row, 1, new QStandardItem(QString::number(row == 911 ? 99999 : row + 1)));
        model.setItem(row, 2, new QStandardItem(days[row % 3]));
    }
    QTableView table;
    table.setModel(&model);
    for (int column = 0; column < 3; ++column)
        table.horizontalHeader()->resizeSection(column, 10);

    fitColumnsToRows(&table, TitleRoom::AsShown);

    for (int column = 0; column < 3; ++column) {
        int widest = 0;
        for (int row = 0; row < rows; ++row)
            widest = std::max(widest, columnWidthFor(&table, model.item(row, column)->text()));
        EXPECT_EQ(table.columnWidth(column), widest) << "column " << column;
    }
    EXPECT_EQ(table.columnWidth(0), columnWidthFor(&table, QStringLiteral("Los Angeles Angels of Anaheim")));

    // Shorter texts leave the columns as they are.
    const int clubWidth = table.columnWidth(0);
    model.item(1717, 0)->setText(QStringLiteral("Chicago Cubs"));
    fitColumnsToRows(&table, TitleRoom::AsShown);
    EXPECT_EQ(table.columnWidth(0), clubWidth);
}

struct ShareCase {
    const char* name;
    int tableWidth;
    QString first, second;
    // Whether each shared column gets all the room its text needs.
    bool firstWhole, secondWhole;
};

class ShareRoomLeft : public ViewFixture, public testing::WithParamInterface<ShareCase> {};

TEST_P(ShareRoomLeft, GivesEachColumnWhatItNeedsOrItsShare) {
    const ShareCase& c = GetParam();
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Team"), QStringLiteral("W"), QStringLiteral("L")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Arizona Diamondbacks")));
    model.setItem(0, 1, new QStandardItem(c.first));
    model.setItem(0, 2, new QStandardItem(c.second));
    QTableView table;
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.horizontalHeader()->resizeSection(0, 200);
    const int narrowest = 30;
    shareRoomLeft(&table, {1, 2}, narrowest);
    table.resize(c.tableWidth, 200);
    table.show();
    QCoreApplication::processEvents();

    const int room = table.viewport()->width() - 200;
    const QFontMetrics metrics(table.font());
    const int first = table.columnWidth(1), second = table.columnWidth(2);
    EXPECT_EQ(first >= metrics.horizontalAdvance(c.first), c.firstWhole) << first;
    EXPECT_EQ(second >= metrics.horizontalAdvance(c.second), c.secondWhole) << second;
    EXPECT_GE(std::min(first, second), narrowest);
    if (room >= 2 * narrowest) {
        EXPECT_LE(first + second, room) << "the table scrolls sideways";
    }
}

const QString kShort = QStringLiteral("Ray");
const QString kLong = QStringLiteral("Montgomery-Hernández, Bartholomew");

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareRoomLeft,
    testing::Values(ShareCase{"RoomForBoth", 700, kShort, kLong, true, true},
                    // The short name keeps its width; the long one takes what is left and is cut.
                    ShareCase{"RoomForTheShortOne", 420, kShort, kLong, true, false},
                    ShareCase{"RoomForNeither", 330, kLong, kLong, false, false},
                    // Less room than the narrowest columns: they keep their least width.
                    ShareCase{"NoRoom", 210, kLong, kLong, false, false}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

} // namespace
