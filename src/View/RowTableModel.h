#pragma once

#include "StatRates.h"

#include <QAbstractTableModel>
#include <QString>
#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

// One column of a read-only table over an engine's rows, described once: its title, the text of a row's
// cell, how two rows order by it (sortsBefore(a, b, ascending): a goes first), and its alignment.
template <typename Row> struct RowColumn {
    QString title;
    std::function<QString(const Row&)> text;
    std::function<bool(const Row&, const Row&, bool ascending)> sortsBefore; // none: the column does not sort
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Orders by a key of the row (a number, a text): smaller first when ascending, larger first otherwise.
template <typename Row, typename KeyOf> auto sortByKey(KeyOf keyOf) {
    return [keyOf](const Row& a, const Row& b, bool ascending) {
        return ascending ? keyOf(a) < keyOf(b) : keyOf(b) < keyOf(a);
    };
}

// Orders by an exact rate of the row; rows whose rate does not exist (ERA without an out) go last both ways.
template <typename Row, typename RateOf> auto sortByRate(RateOf rateOf) {
    return [rateOf](const Row& a, const Row& b, bool ascending) {
        return rateSortsBefore(rateOf(a), rateOf(b), ascending);
    };
}

// A read-only table model over a list of rows the page owns (copies an engine returned). The view shows
// the rows in the list's order until sort() reorders them; sorting is stable, so rows equal in the column
// keep their order, and a selection follows its row.
template <typename Row> class RowTableModel : public QAbstractTableModel {
public:
    using Column = RowColumn<Row>;

    explicit RowTableModel(std::vector<Column> columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

    // New rows, in the order given; the table is rebuilt and no column counts as sorted.
    void setRows(std::vector<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        m_sortColumn = -1;
        endResetModel();
    }
    // New columns (the categories shown changed); the rows stay, the headers and cells are rebuilt.
    void setColumns(std::vector<Column> columns) {
        beginResetModel();
        m_columns = std::move(columns);
        m_sortColumn = -1;
        endResetModel();
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const Row& row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    // The column the rows were last sorted by (-1: none since the last setRows/setColumns).
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Column& column = m_columns[static_cast<size_t>(index.column())];
        if (role == Qt::DisplayRole)
            return column.text ? column.text(row(index.row())) : QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        const Column& column = m_columns[static_cast<size_t>(section)];
        if (role == Qt::DisplayRole)
            return column.title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    // Stable sort by the column; a column that does not sort, or one outside the table, changes nothing.
    void sort(int columnIndex, Qt::SortOrder order = Qt::AscendingOrder) override {
        if (columnIndex < 0 || columnIndex >= columnCount())
            return;
        const auto& sortsBefore = m_columns[static_cast<size_t>(columnIndex)].sortsBefore;
        if (!sortsBefore)
            return;
        m_sortColumn = columnIndex;
        m_sortOrder = order;
        const bool ascending = order == Qt::AscendingOrder;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<size_t> oldRowAt(m_rows.size());
        std::iota(oldRowAt.begin(), oldRowAt.end(), size_t{0});
        std::stable_sort(oldRowAt.begin(), oldRowAt.end(),
                         [&](size_t a, size_t b) { return sortsBefore(m_rows[a], m_rows[b], ascending); });
        std::vector<Row> sorted;
        sorted.reserve(m_rows.size());
        std::vector<int> newRowOf(m_rows.size());
        for (size_t position = 0; position < oldRowAt.size(); ++position) {
            sorted.push_back(std::move(m_rows[oldRowAt[position]]));
            newRowOf[oldRowAt[position]] = static_cast<int>(position);
        }
        m_rows = std::move(sorted);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(this->index(newRowOf[static_cast<size_t>(index.row())], index.column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
