/*
 * Adapts BoxScoreViewController to Qt's table model: the row count, the cells and the horizontal
 * titles are asked of the page each time a view wants them, and the model keeps only a reference
 * to the page, which must outlive it. The page calls reload or redraw to tell views that its state
 * changed.
 */
#include "BoxScoreGamesTableModel.h"

#include "BoxScoreViewController.h"

BoxScoreGamesTableModel::BoxScoreGamesTableModel(const BoxScoreViewController& page, QObject* parent)
    : QAbstractTableModel(parent), m_page(page) {}

int BoxScoreGamesTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent never has children.
    return parent.isValid() ? 0 : m_page.numberOfRowsInTableView();
}

int BoxScoreGamesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : BoxScoreEngine::kGameColumnCount;
}

QVariant BoxScoreGamesTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    return m_page.viewForTableColumn(index.column(), index.row(), role);
}

QVariant BoxScoreGamesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_page.tableColumnTitle(section);
}

void BoxScoreGamesTableModel::reload() {
    beginResetModel();
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, BoxScoreEngine::kGameColumnCount - 1);
}

void BoxScoreGamesTableModel::redraw() {
    // An empty table sends no dataChanged, because index(0, 0) would be invalid there; the titles
    // are refreshed either way.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, BoxScoreEngine::kGameColumnCount - 1);
}
