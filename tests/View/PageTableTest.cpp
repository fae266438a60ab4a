// Columns that share the room a table's other columns leave.
#include "PageTable.h"
#include "ViewFixture.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {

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
