#pragma once

#include "PageTable.h"
#include "RowTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <vector>

// A player table on which Escape lets go of the chosen row, as on the other pages' tables.
class ScalingTableView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && selectionModel()->hasSelection()) {
            clearSelection();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

// One of the Data Scaling page's two player tables: the view inside its holder (the widget the mode
// shows or hides), the model over the page's rows, and the order the user chose by the headers. A
// row's player is told by ID, so a sort or a refill never passes one player off as another.
template <typename Row> class DataScalingTable {
public:
    using Model = RowTableModel<Row>;

    DataScalingTable(QWidget* parent, const QString& holderName, const QString& viewName,
                     std::vector<typename Model::Column> columns)
        : m_holder(new QWidget(parent)), m_view(new ScalingTableView(m_holder)) {
        m_holder->setObjectName(holderName);
        m_view->setObjectName(viewName);
        m_model = new Model(std::move(columns), m_view);
        m_view->setModel(m_model);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_view->setTabKeyNavigation(false);
        m_view->verticalHeader()->hide();
        m_view->horizontalHeader()->setSectionsClickable(true);
        m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        // The sort arrow's room is kept from the start, so the first sort does not widen every column
        // and move the title the user is about to click again.
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        m_view->horizontalHeader()->setSortIndicatorShown(true);
        showCutTextInTooltips(m_view);
        m_view->horizontalHeader()->setToolTip(QStringLiteral("Click a column's header to sort by it"));
        auto* layout = new QVBoxLayout(m_holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
    }

    QWidget* holder() const { return m_holder; }
    QTableView* view() const { return m_view; }
    const std::vector<Row>& rows() const { return m_model->rows(); }

    // New rows in the order given: no row selected, no column sorted.
    void setRows(std::vector<Row> rows) {
        m_model->setRows(std::move(rows));
        m_sortColumn = -1;
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }

    // The selected row; -1 when none is.
    int selectedRow() const {
        const QModelIndexList selected = m_view->selectionModel()->selectedRows();
        return selected.isEmpty() ? -1 : selected.first().row();
    }
    // The row of the player with this ID; null when none is listed.
    const Row* rowOfPlayer(const QString& playerID) const {
        for (const Row& row : rows())
            if (row.player->ID == playerID)
                return &row;
        return nullptr;
    }
    // The ID of the selected row's player; empty when no row is selected.
    QString selectedPlayerID() const {
        const int row = selectedRow();
        return row < 0 ? QString() : m_model->row(row).player->ID;
    }
    void clearSelection() { m_view->clearSelection(); }

    // Orders the rows by the column: a first click on the name A to Z, on a statistic highest first; a
    // further click on the same column reverses the order. The selected row goes with its player.
    void sortByColumn(int column) {
        const bool ascending = column == m_sortColumn ? !m_ascending : column == 0;
        const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        m_model->sort(column, order);
        if (m_model->sortColumn() != column || m_model->sortOrder() != order)
            return;
        m_sortColumn = column;
        m_ascending = ascending;
        m_view->horizontalHeader()->setSortIndicator(column, order);
        if (const int row = selectedRow(); row >= 0)
            m_view->scrollTo(m_model->index(row, 0));
    }

private:
    QWidget* m_holder;
    QTableView* m_view;
    Model* m_model = nullptr;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
