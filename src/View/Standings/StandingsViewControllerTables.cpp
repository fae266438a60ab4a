// The titles and tables of the page: which tables show, under which titles, with which rows.
#include "StandingsViewController.h"

#include "StandingsTableModel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

void showTitle(QLabel* label, const QString& title) {
    label->setText(title);
    label->setVisible(!title.isEmpty());
}

} // namespace

void StandingsViewController::setStandingsTitles() {
    const StandingsLayout& layout = engine.layout();
    for (size_t column = 0; column < leagueLabels.size(); ++column)
        showTitle(leagueLabels[column], layout.leagueTitles[column]);
    for (size_t table = 0; table < tableViews.size(); ++table) {
        const StandingsTableSlot& slot = layout.tables[table];
        showTitle(divisionLabels[table], slot.divisionTitle);
        tableViews[table]->setVisible(slot.list.has_value());
    }
    // The columns in use share the width (the spare column after them only what they cannot take); an
    // unused one takes none.
    std::array<bool, 3> used{};
    for (size_t table = 0; table < layout.tables.size(); ++table)
        used[static_cast<size_t>(gridColumnOf(table))] |= layout.tables[table].list.has_value();
    for (int column = 0; column < 3; ++column)
        divisionGrid->setColumnStretch(column, used[static_cast<size_t>(column)] ? 100 : 0);
}

void StandingsViewController::reloadStandingsTables() {
    static const StandingList noRows;
    for (size_t table = 0; table < tableModels.size(); ++table) {
        tableModels[table]->setTeamNameFormat(UDteamNameFormat);
        tableModels[table]->setRows(tablesShown ? engine.table(static_cast<int>(table) + 1) : noRows);
    }
    wildCardModel->setTeamNameFormat(UDteamNameFormat);
    wildCardModel->setRows(tablesShown ? engine.wildCardTable() : noRows);
    fitTablesToNames();
}

void StandingsViewController::fitTablesToNames() {
    // Every table is at least as wide as its longest name needs: a name cut to "Los Ange…" cannot
    // be told from its neighbour's. The wild card takes no more, leaving the spare room to the divisions.
    for (QTableView* table : tableViews)
        table->setMinimumWidth(widthForWholeNames(table));
    const int width = widthForWholeNames(wildCardTableView);
    wildCardTableView->setMinimumWidth(width);
    wildCardTableView->setMaximumWidth(width);
}

int StandingsViewController::widthForWholeNames(QTableView* table) {
    const QHeaderView* header = table->horizontalHeader();
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    const QAbstractItemView* view = table; // the hint is public on the base class
    width += std::max(view->sizeHintForColumn(StandingsTableModel::nameColumn),
                      header->sectionSizeHint(StandingsTableModel::nameColumn));
    for (int column = StandingsTableModel::nameColumn + 1; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
            width += header->sectionSize(column);
    return width;
}

void StandingsViewController::showMagicNumbers(bool shown) {
    for (QTableView* table : tableViews)
        table->setColumnHidden(StandingsTableModel::magicColumn, !shown);
    fitTablesToNames();
}

const StandingList& StandingsViewController::rowsOfTable(int number) const {
    const StandingsTableModel* model =
        number >= 1 && number <= 9 ? tableModels[static_cast<size_t>(number - 1)] : wildCardModel;
    return model->rows();
}
