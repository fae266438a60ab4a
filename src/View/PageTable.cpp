/*
 * Sets up the tables that pages show and sizes their columns from their contents. PageTable is a
 * row-selecting table widget whose header items carry a string identifier, so pages fill and find
 * cells by identifier rather than by position; it reports both row choices and column-title clicks
 * through one selectionDidChange signal. For model-based tables, setUpGamesTable grows Interactive
 * columns to fit their rows on each model change, and shareRoomLeft splits the width the other
 * columns leave among chosen columns. Both measure text with font metrics alone, and a shared
 * delegate shows a tooltip for any cell whose text is cut.
 */
#include "PageTable.h"

#include "TextNumbers.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

namespace {

// Header items keep the column identifier under this role, apart from the title text they show.
constexpr int identifierRole = Qt::UserRole;

// The room a cell's text takes besides the text itself (the style's margins on both sides).
int cellMargins(const QWidget* view) {
    // For example, a focus frame margin of 1 gives 2 * (1 + 1) + 4 = 8 pixels.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}

class CutTextTipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Any event other than a tooltip, and any cell with a tooltip of its own, get the default
        // handling.
        if (event == nullptr || event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QVariant font = index.data(Qt::FontRole);
        // Measures with the cell's own font when it has one, and otherwise with the view's font.
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : option.font);
        // Text counts as cut when its width plus the margins exceeds the cell: a 90-pixel text
        // with 8 pixels of margins shows a tip in a 95-pixel cell but not in a 100-pixel one.
        if (!text.isEmpty() && metrics.horizontalAdvance(text) + cellMargins(view) > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
        // Hides any tip still showing for an earlier cell, and returns false because no tip was
        // shown.
        QToolTip::hideText();
        return false;
    }
};

// The advance of the widest text among a column's rows. A season's table repeats its club names, dates
// and scores thousands of times: each distinct text is measured once, which gives the same widest text
// as measuring every cell at a fraction of the cost.
int widestCellText(const QAbstractItemModel& model, int column, const QFontMetrics& metrics) {
    const int rows = model.rowCount();
    QSet<QString> measured;
    // The reserve is capped, so a huge table does not allocate for rows that are mostly repeats.
    measured.reserve(std::min(rows, 4096));
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QString text = model.index(row, column).data(Qt::DisplayRole).toString();
        // insert returns an iterator whether or not the text was new; the change in size tells
        // which case occurred, and repeats skip the measuring.
        const qsizetype before = measured.size();
        const auto inserted = measured.insert(text);
        if (measured.size() == before)
            continue;
        widest = std::max(widest, metrics.horizontalAdvance(*inserted));
    }
    return widest;
}

// The width a column needs for its title and the widest text of its rows, measured with the font alone.
int neededColumnWidth(const QTableView* table, int column, TitleRoom titles) {
    const QAbstractItemModel* model = table->model();
    const QHeaderView* header = table->horizontalHeader();
    QFont titleFont = header->font();
    // With TitleRoom::Bold, titles are measured in bold, so the column keeps room for the bold
    // sort mark whichever column carries it.
    titleFont.setBold(titles == TitleRoom::Bold);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics cellMetrics(table->font());
    const int margins = cellMargins(table);
    // The header keeps its own margins on both sides of a title, and elides a title that fills them.
    const int titleMargins =
        titles == TitleRoom::Bold
            ? margins + 4
            : 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int titleWidth = titleMetrics.horizontalAdvance(title) + titleMargins;
    // For example, a 40-pixel title with 14 pixels of title margins, against a widest cell of 60
    // with 8 pixels of margins, gives max(54, 68) = 68.
    return std::max(titleWidth, widestCellText(*model, column, cellMetrics) + margins);
}

class RoomSharer : public QObject {
public:
    // Parented to the table, so the sharer and the connections made to it end with the table.
    RoomSharer(QTableView* table, const QList<int>& columns, int narrowest, TitleRoom titles)
        : QObject(table), m_table(table), m_columns(columns), m_narrowest(narrowest), m_titles(titles) {}

    // The narrowest needs are met first; what they leave is shared by the wider ones.
    void share() const {
        const QAbstractItemModel* model = m_table->model();
        QHeaderView* header = m_table->horizontalHeader();
        if (model == nullptr)
            return;
        // Starts from the viewport width and subtracts every visible column that is not shared.
        int room = m_table->viewport()->width();
        for (int column = 0; column < header->count(); ++column)
            if (!m_columns.contains(column) && !header->isSectionHidden(column))
                room -= header->sectionSize(column);
        std::vector<std::pair<int, int>> needs; // (need, column)
        for (int column : m_columns)
            if (column < model->columnCount() && !header->isSectionHidden(column))
                needs.emplace_back(neededColumnWidth(m_table, column, m_titles), column);
        // Sorted by need in ascending order, with ties broken by column number.
        std::sort(needs.begin(), needs.end());
        int left = static_cast<int>(needs.size());
        for (const auto& [need, column] : needs) {
            // Example: 300 pixels of room and needs of 50, 120 and 200 give min(50, 100) = 50,
            // then min(120, 125) = 120, then min(200, 130) = 130. A negative room counts as 0, and
            // m_narrowest lifts any share below it even when the room has run out.
            const int share = std::max(m_narrowest, std::min(need, std::max(0, room) / left));
            // The section is resized only when its size changes, which avoids needless
            // sectionResized signals.
            if (header->sectionSize(column) != share)
                header->resizeSection(column, share);
            room -= share;
            --left;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Re-shares when the viewport, where the filter is installed, changes size; the event is
        // always passed on.
        if (event->type() == QEvent::Resize)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_table;
    QList<int> m_columns;
    int m_narrowest;
    TitleRoom m_titles;
};

} // namespace

void showCutTextInTooltips(QAbstractItemView* view) {
    // The delegate is parented to the view and replaces any delegate set before it.
    view->setItemDelegate(new CutTextTipDelegate(view));
}

void fitColumnsToRows(QTableView* table, TitleRoom titles) {
    const QAbstractItemModel* model = table->model();
    QHeaderView* header = table->horizontalHeader();
    if (model == nullptr)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Only Interactive columns are grown; columns in other resize modes keep the width their
        // mode gives them.
        if (header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue;
        const int widest = neededColumnWidth(table, column, titles);
        // Columns only grow here, so a column the user widened, or one sized for longer earlier
        // rows, stays wide.
        if (widest > header->sectionSize(column))
            header->resizeSection(column, widest);
    }
}

void shareRoomLeft(QTableView* table, const QList<int>& columns, int narrowest, TitleRoom titles) {
    auto* sharer = new RoomSharer(table, columns, narrowest, titles);
    // The filter watches the viewport, because its width is the room being shared.
    table->viewport()->installEventFilter(sharer);
    // After the other columns have followed the rows (connected first, so called first).
    if (QAbstractItemModel* model = table->model()) {
        const auto share = [sharer] { sharer->share(); };
        QObject::connect(model, &QAbstractItemModel::modelReset, sharer, share);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, sharer, share);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, sharer, share);
        QObject::connect(model, &QAbstractItemModel::dataChanged, sharer, share);
    }
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, sharer,
                     [sharer, columns](int column) {
                         if (!columns.contains(column))
                             sharer->share();
                     });
    // Shares once now, for the table as it currently stands.
    sharer->share();
}

PageTable::PageTable(const QString& identifier, const QList<QPair<QString, QString>>& columns,
                     QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent) {
    setObjectName(identifier);
    for (int column = 0; column < columns.size(); ++column) {
        auto* header = new QTableWidgetItem(columns[column].second);
        header->setData(identifierRole, columns[column].first);
        setHorizontalHeaderItem(column, header);
    }
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    // The row height is the font height plus 10 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setToolTip(tr("Click a column title to order the rows by it"));
    showCutTextInTooltips(this);

    connect(this, &QTableWidget::itemSelectionChanged, this, &PageTable::reportRowSelection);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &PageTable::reportColumnChoice);
}

QString PageTable::columnIdentifier(int column) const {
    const QTableWidgetItem* header = horizontalHeaderItem(column);
    return header != nullptr ? header->data(identifierRole).toString() : QString();
}

int PageTable::columnOf(const QString& identifier) const {
    for (int column = 0; column < columnCount(); ++column)
        if (columnIdentifier(column) == identifier)
            return column;
    return -1;
}

int PageTable::selectedRowIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Because of single selection, this is the one chosen row, or -1 when none is chosen.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PageTable::markSortColumn(int column) {
    // A bold title rather than the header's sort arrow: the arrow's room is added to every column,
    // which pushed the last columns out of view.
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* title = horizontalHeaderItem(c);
        if (title == nullptr)
            continue;
        if (c == column) {
            QFont bold = horizontalHeader()->font();
            bold.setBold(true);
            title->setFont(bold);
        } else {
            // Clearing the role, rather than setting a plain font, lets the title follow the
            // header's font.
            title->setData(Qt::FontRole, QVariant()); // the header's own font
        }
    }
}

void PageTable::clearSelectionSilently() {
    // The blocker stops the table's own signals, so itemSelectionChanged, and with it
    // selectionDidChange, is not sent.
    const QSignalBlocker blocker(this);
    clearSelection();
    // The current index is cleared as well, not just the selection.
    setCurrentIndex(QModelIndex());
}

void PageTable::setRowCountSilently(int rowCount) {
    const QSignalBlocker blocker(this);
    // The row is read before the count changes and chosen again if it still exists: row 7 survives
    // a shrink to 10 rows but not a shrink to 5.
    const int selected = selectedRowIndex();
    setRowCount(rowCount);
    if (selected >= 0 && selected < rowCount)
        selectRow(selected);
}

void PageTable::keyPressEvent(QKeyEvent* event) {
    // Escape drops the chosen row, like a click on empty space.
    if (event->key() == Qt::Key_Escape && selectedRowIndex() >= 0) {
        clearSelection();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool PageTable::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // A press outside any cell clears the selection and is consumed, so it never reaches
        // QTableWidget's own handling.
        if (!indexAt(press->position().toPoint()).isValid()) {
            clearSelection();
            return true;
        }
    }
    return QTableWidget::viewportEvent(event);
}

void PageTable::reportRowSelection() {
    // A column of -1 marks this as a row report; when no row is chosen, both values are -1.
    emit selectionDidChange(selectedRowIndex(), -1);
}

void PageTable::reportColumnChoice(int column) {
    // A chosen column replaces the chosen row; the page hears about both in one report.
    clearSelectionSilently();
    emit selectionDidChange(-1, column);
}

QTableWidgetItem* PageTable::cellAt(int row, const QString& identifier) {
    // An unknown identifier gives nullptr, so every cell setter below does nothing for it.
    const int column = columnOf(identifier);
    if (column < 0)
        return nullptr;
    QTableWidgetItem* cell = item(row, column);
    // Missing cells are made on demand, enabled and selectable but without the editable flag.
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
    }
    return cell;
}

void PageTable::setTextCell(int row, const QString& identifier, const QString& text) {
    if (QTableWidgetItem* cell = cellAt(row, identifier))
        cell->setText(text);
}

void PageTable::setNumberCell(int row, const QString& identifier, qint64 value) {
    if (QTableWidgetItem* cell = cellAt(row, identifier)) {
        cell->setText(QString::number(value));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void PageTable::setCountCell(int row, const QString& identifier, qint64 count) {
    if (QTableWidgetItem* cell = cellAt(row, identifier)) {
        cell->setText(countNumberText(count));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void PageTable::setMarkCell(int row, const QString& identifier, bool shown) {
    if (QTableWidgetItem* cell = cellAt(row, identifier)) {
        // An unmarked cell keeps an empty text rather than being removed.
        cell->setText(shown ? QStringLiteral("✓") : QString());
        cell->setTextAlignment(Qt::AlignCenter);
    }
}

void setUpGamesTable(QTableView* table, QAbstractItemView::SelectionMode selection, int narrowestColumn,
                     const QString& titleTip, TitleRoom titles) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(selection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->setShowGrid(false);
    // Tab leaves the table instead of moving from cell to cell.
    table->setTabKeyNavigation(false);
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(table->fontMetrics().height() + 8);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The narrowest width is also the header's minimum section size.
    header->setMinimumSectionSize(narrowestColumn);
    header->setToolTip(titleTip);
    showCutTextInTooltips(table);
    // The columns follow the rows shown: a long club name or a four-digit game number is never cut.
    if (QAbstractItemModel* model = table->model()) {
        // The table is the context object, so these connections end with the table. The model must
        // already be set, because a model set later gets no connections.
        const auto fit = [table, titles] { fitColumnsToRows(table, titles); };
        QObject::connect(model, &QAbstractItemModel::modelReset, table, fit);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, table, fit);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, table, fit);
        QObject::connect(model, &QAbstractItemModel::dataChanged, table, fit);
    }
}

int columnWidthFor(const QTableView* table, const QString& widest) {
    // For example, passing "0000" gives the width of that text plus the cell margins.
    return table->fontMetrics().horizontalAdvance(widest) + cellMargins(table);
}
