#pragma once

#include <QAbstractTableModel>

class BoxScoreViewController;

// The games table's model: rows, cells and titles come from the page on demand, so a full season's
// listing costs nothing until its rows are drawn.
class BoxScoreGamesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BoxScoreGamesTableModel(const BoxScoreViewController& page, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every row and title anew (the selection goes with the old rows).
    void reload();
    // The cells drawn again, same rows: colours and titles follow the page's state.
    void redraw();

private:
    const BoxScoreViewController& m_page;
};
