/*
 * Adapts the Schedule page to Qt's table model: rows, cells and column titles are asked of the
 * page on each call, so the model keeps no listing of its own. reload and redrawRow are how
 * changes to the page's listing reach the view.
 */
#include "ScheduleTableModel.h"

#include "ScheduleListing.h"
#include "ScheduleViewController.h"

ScheduleTableModel::ScheduleTableModel(const ScheduleViewController& page, QObject* parent)
    : QAbstractTableModel(parent), m_page(page) {}

int ScheduleTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: no index has child rows.
    if (parent.isValid())
        return 0;
    // A negative count from the page lists no rows.
    return qMax(0, m_page.numberOfRowsInTableView(m_table));
}

int ScheduleTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ScheduleColumnCount;
}

QVariant ScheduleTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    return m_page.viewForTableColumn(index.column(), index.row(), role);
}

QVariant ScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the page's listing choice between visitor and home or winner and loser.
    return columnTitle(section, m_page.tableListingButtonState);
}

void ScheduleTableModel::reload() {
    beginResetModel();
    endResetModel();
    // The column titles may have changed with the listing choice, so the header is told to ask for
    // them again.
    emit headerDataChanged(Qt::Horizontal, 0, ScheduleColumnCount - 1);
}

void ScheduleTableModel::redrawRow(int row, int firstColumn) {
    // A row outside the listing has no valid index, so nothing is redrawn.
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, firstColumn), index(row, ScheduleColumnCount - 1));
}
