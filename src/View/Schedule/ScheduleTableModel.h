#pragma once

#include <QAbstractTableModel>

class ScheduleViewController;

// The Schedule page's table model: rows and cells come from the page on demand, so a full season's
// listing costs nothing until its rows are drawn.
class ScheduleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ScheduleTableModel(const ScheduleViewController& page, QObject* parent = nullptr);

    // The table the page counts rows for.
    void setTable(const QObject* table) { m_table = table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every row anew (the selection goes with the old rows).
    void reload();
    // The row drawn again in the columns from `firstColumn` on.
    void redrawRow(int row, int firstColumn);

private:
    const ScheduleViewController& m_page;
    const QObject* m_table = nullptr;
};
