#pragma once

#include <QAbstractItemView>
#include <QTableWidget>

class QTableView;

// A read-only table of a page that reports what the user chose in it: a row (or none,
// after a click on empty space or Escape) or a column, by a click on its header. Choosing a column
// drops the row selection, as the page's sort code expects. Changes the page makes itself (reloads)
// report nothing.
class PageTable : public QTableWidget {
    Q_OBJECT
public:
    // identifier: the table's identifier ("SeasonsTable"), used as its object name.
    PageTable(const QString& identifier, const QList<QPair<QString, QString>>& columns,
              QWidget* parent = nullptr);

    // The column's identifier ("nameID"); empty outside the table.
    QString columnIdentifier(int column) const;
    int columnOf(const QString& identifier) const;

    int selectedRowIndex() const;

    // Cell contents by column identifier; a column the table does not have is left alone.
    void setTextCell(int row, const QString& identifier, const QString& text);
    void setNumberCell(int row, const QString& identifier, qint64 value);
    // A count, written as the user's locale writes counts ("2,428"); a number that names something, as a
    // game number does, stays a number cell.
    void setCountCell(int row, const QString& identifier, qint64 count);
    // A mark cell: the check mark shows exactly when the flag holds.
    void setMarkCell(int row, const QString& identifier, bool shown);
    // Shows the column as the one the rows are ordered by (-1: none).
    void markSortColumn(int column);

    // A selection change made by the page itself, without a report.
    void clearSelectionSilently();
    // Resizes to rowCount rows, keeping the selected row when it still exists, without a report.
    void setRowCountSilently(int rowCount);

signals:
    // row: the selected row or -1; column: the chosen column or -1.
    void selectionDidChange(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The item of a cell, made on first use; null for a column the table does not have.
    QTableWidgetItem* cellAt(int row, const QString& identifier);
    void reportRowSelection();
    void reportColumnChoice(int column);
};

// Sets up a table view over a model of a season's games (thousands of rows): whole rows chosen in
// `selection`, no editing, plain rows of a fixed height and clickable titles of fixed widths, so the
// rows are never measured. The page sizes the columns (columnWidthFor) and says what a click on a
// title does (`titleTip`).
// The room a column title needs: as the header shows it, or in bold for a table that marks the column
// its rows are ordered by with a bold title.
enum class TitleRoom { AsShown, Bold };

void setUpGamesTable(QTableView* table, QAbstractItemView::SelectionMode selection, int narrowestColumn,
                     const QString& titleTip, TitleRoom titles = TitleRoom::Bold);
// The width of a column of the table whose widest text is `widest`.
int columnWidthFor(const QTableView* table, const QString& widest);

// Widens every column that is not stretched to its title and the widest text of its rows, measured with
// the font alone so thousands of rows cost little. Never narrows a column: a refill with shorter texts
// does not make the columns jump.
void fitColumnsToRows(QTableView* table, TitleRoom titles = TitleRoom::Bold);
// The columns share the room the table's other columns leave: each is as wide as its title and widest
// text when the room allows, and never narrower than `narrowest`. A long text there is cut (whole in its
// tooltip) rather than pushing the table sideways. Follows the table's size and rows.
void shareRoomLeft(QTableView* table, const QList<int>& columns, int narrowest,
                   TitleRoom titles = TitleRoom::Bold);
// Shows a cell's whole text in its tooltip when the cell is too narrow for it (a model's own tooltip
// goes first).
void showCutTextInTooltips(QAbstractItemView* view);
