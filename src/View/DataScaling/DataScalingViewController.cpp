/*
 * Builds the Data Scaling page: a bar with the season and team popups and the hitting and pitching
 * modes, one player table for each mode, a row of read-only value fields, and a scale-to row with
 * its target field and Scale button. The constructor makes both tables from column lists built
 * here, then lays out the widgets and wires their signals. Each table's selection and header
 * clicks reach a single pair of page handlers, tagged with the mode they came from. showLayout
 * switches which table is visible, shows or hides the extra pitching fields, relabels the fields,
 * and puts the scale controls back to disabled with a target of 1.
 */
#include "DataScalingViewController.h"

#include "DisplayNames.h"
#include "Innings.h"
#include "PageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The value fields are numbered 1 to 21 in labels and textFields, and fields 19 to 21 show only in
// pitching mode.
constexpr int kFieldCount = 21;

template <typename Row>
RowColumn<Row> countColumn(const QString& title, std::function<qint64(const Row&)> countOf) {
    return {title, [countOf](const Row& row) { return QString::number(countOf(row)); },
            sortByKey<Row>(countOf), Qt::AlignRight | Qt::AlignVCenter};
}

template <typename Row>
RowColumn<Row> rateColumn(const QString& title, std::function<Ratio(const Row&)> rateOf,
                          QString (*textOf)(const Ratio&)) {
    return {title, [rateOf, textOf](const Row& row) { return textOf(rateOf(row)); }, sortByRate<Row>(rateOf),
            Qt::AlignRight | Qt::AlignVCenter};
}

// The name column: the player by the "NameFormat" preference, ordered by last name.
template <typename Row> RowColumn<Row> nameColumn(const QString& title, const qint64& nameFormat) {
    // nameFormat is captured by reference, so a later change to the controller's value shows when
    // the cells are next drawn, without the columns being rebuilt.
    return {title, [&nameFormat](const Row& row) { return playerDisplayName(*row.player, nameFormat); },
            sortByKey<Row>([](const Row& row) { return row.player->lastName; })};
}

} // namespace

// The column lists are built in the initialiser list; they hold only a reference to nameFormat,
// which is read when cells are drawn.
DataScalingViewController::DataScalingViewController(QWidget* parent)
    : Page(QStringLiteral("DataScalingID"), parent),
      m_hitters(this, QStringLiteral("hitterTable"), QStringLiteral("hitterTableView"), hitterColumns()),
      m_pitchers(this, QStringLiteral("pitcherTable"), QStringLiteral("pitcherTableView"), pitcherColumns()),
      m_run(new BackgroundRun(this)) {
    buildLayout();
    connectControls();
}

DataScalingViewController::~DataScalingViewController() = default;

std::vector<RowColumn<ScalingHitterRow>> DataScalingViewController::hitterColumns() const {
    using Row = ScalingHitterRow;
    std::vector<RowColumn<Row>> columns{nameColumn<Row>(QStringLiteral("Hitter"), nameFormat)};
    // Adds one count column for each hitting counter, in hittingCounts order, each reading its
    // Hitter member through a pointer to member; the four rate columns follow.
    for (const ScalingCount<Hitter>& count : hittingCounts()) {
        const auto member = count.count;
        columns.push_back(countColumn<Row>(QString::fromLatin1(count.caption),
                                           [member](const Row& row) { return row.sums.totals.*member; }));
    }
    columns.push_back(rateColumn<Row>(
        QStringLiteral("AVG"), [](const Row& row) { return row.sums.rates.avg; }, threeDecimalText));
    columns.push_back(rateColumn<Row>(
        QStringLiteral("SLG"), [](const Row& row) { return row.sums.rates.slg; }, threeDecimalText));
    columns.push_back(rateColumn<Row>(
        QStringLiteral("OBP"), [](const Row& row) { return row.sums.rates.obp; }, threeDecimalText));
    columns.push_back(rateColumn<Row>(
        QStringLiteral("OPS"), [](const Row& row) { return row.sums.rates.ops; }, threeDecimalText));
    return columns;
}

std::vector<RowColumn<ScalingPitcherRow>> DataScalingViewController::pitcherColumns() const {
    using Row = ScalingPitcherRow;
    std::vector<RowColumn<Row>> columns{nameColumn<Row>(QStringLiteral("Pitcher"), nameFormat)};
    // IP shows the innings text but sorts by the row's outs, so the order is numeric and not
    // textual.
    columns.push_back({QStringLiteral("IP"), [](const Row& row) { return inningsText(row.sums.totals.ip); },
                       sortByKey<Row>([](const Row& row) { return row.sums.outs; }),
                       Qt::AlignRight | Qt::AlignVCenter});
    // The table keeps QS last, after the rates.
    std::vector<RowColumn<Row>> last;
    for (const ScalingCount<Pitcher>& count : pitchingCounts()) {
        const auto member = count.count;
        auto column = countColumn<Row>(QString::fromLatin1(count.caption),
                                       [member](const Row& row) { return row.sums.totals.*member; });
        (member == &Pitcher::qs ? last : columns).push_back(std::move(column));
    }
    columns.push_back(rateColumn<Row>(
        QStringLiteral("ERA"), [](const Row& row) { return row.sums.rates.era; }, twoDecimalText));
    columns.push_back(rateColumn<Row>(
        QStringLiteral("WHIP"), [](const Row& row) { return row.sums.rates.whip; }, twoDecimalText));
    for (auto& column : last)
        columns.push_back(std::move(column));
    return columns;
}

void DataScalingViewController::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildChoices());
    // Both tables get the same stretch; showLayout hides one of them, so the visible table takes
    // the room.
    layout->addWidget(m_hitters.holder(), 1);
    layout->addWidget(m_pitchers.holder(), 1);
    playerTextField = makeLabel(this, QStringLiteral("playerTextField"));
    QFont nameFont = playerTextField->font();
    nameFont.setBold(true);
    playerTextField->setFont(nameFont);
    layout->addWidget(playerTextField);
    layout->addWidget(buildValueFields());
    layout->addWidget(buildScaleRow());

    // The tab order runs through the choices, then both tables, then the target field and the
    // Scale button; the value fields take click focus only and stay out of it.
    setTabOrder(seasonPopup, teamPopup);
    setTabOrder(teamPopup, hittingRadioButton);
    setTabOrder(hittingRadioButton, pitchingRadioButton);
    setTabOrder(pitchingRadioButton, includePitchersCheckBox);
    setTabOrder(includePitchersCheckBox, m_hitters.view());
    setTabOrder(m_hitters.view(), m_pitchers.view());
    setTabOrder(m_pitchers.view(), scaleValueTextField);
    setTabOrder(scaleValueTextField, ScaleButton);
}

QWidget* DataScalingViewController::buildChoices() {
    auto* bar = new QWidget(this);
    QLabel* heading = makeHeading(bar, QStringLiteral("dataScalingHeading"), QStringLiteral("Data Scaling"));
    seasonPopup = makePopup(bar, QStringLiteral("seasonPopup"), QStringLiteral("Season"));
    teamPopup = makePopup(bar, QStringLiteral("teamPopup"), QStringLiteral("Team"), 20);
    m_seasons = std::make_unique<SeasonChooser>(seasonPopup);
    m_teams = std::make_unique<TeamChooser>(teamPopup);

    hittingRadioButton = makeRadio(bar, QStringLiteral("hittingRadioButton"), QStringLiteral("Hitting"));
    pitchingRadioButton = makeRadio(bar, QStringLiteral("pitchingRadioButton"), QStringLiteral("Pitching"));
    auto* modes = new QButtonGroup(bar);
    modes->addButton(hittingRadioButton, 0);
    modes->addButton(pitchingRadioButton, 1);
    // Only user clicks reach the handler: showLayout's setChecked does not emit idClicked.
    connect(modes, &QButtonGroup::idClicked, this, &DataScalingViewController::hittingPitchingRadioButtons);
    includePitchersCheckBox =
        makeCheckBox(bar, QStringLiteral("includePitchersCheckBox"), QStringLiteral("Include pitchers"));
    includePitchersCheckBox->setToolTip(QStringLiteral("Also list the team's pitchers among the hitters"));

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(heading);
    row->addSpacing(12);
    row->addWidget(seasonPopup);
    row->addWidget(teamPopup);
    row->addSpacing(12);
    row->addWidget(hittingRadioButton);
    row->addWidget(pitchingRadioButton);
    row->addSpacing(12);
    row->addWidget(includePitchersCheckBox);
    row->addStretch(1);
    return bar;
}

QWidget* DataScalingViewController::buildValueFields() {
    auto* holder = new QWidget(this);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    for (int k = 1; k <= kFieldCount; ++k) {
        QLabel* label = makeLabel(holder, QStringLiteral("label%1").arg(k));
        label->setAlignment(Qt::AlignCenter);
        auto* field = new QLineEdit(holder);
        field->setObjectName(QStringLiteral("TextField%1").arg(k));
        // Display only: the totals or their projection, selectable for copying but out of the tab chain.
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::ClickFocus);
        field->setAlignment(Qt::AlignRight);
        // Wide enough for five digits in the field's own font.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
        label->setBuddy(field);
        grid->addWidget(label, 0, k - 1);
        grid->addWidget(field, 1, k - 1);
        // Each widget is stored at index k, so slot 0 of each array is never filled.
        labels[static_cast<size_t>(k)] = label;
        textFields[static_cast<size_t>(k)] = field;
    }
    return holder;
}

QWidget* DataScalingViewController::buildScaleRow() {
    auto* holder = new QWidget(this);
    ABLabel = makeLabel(holder, QStringLiteral("ABLabel"), QStringLiteral("Scale to at-bats:"));
    IPLabel = makeLabel(holder, QStringLiteral("IPLabel"), QStringLiteral("Scale to innings:"));
    // The target starts at 1, and showLayout sets it back to 1 on every mode change.
    scaleValueTextField = new QLineEdit(QStringLiteral("1"), holder);
    scaleValueTextField->setObjectName(QStringLiteral("scaleValueTextField"));
    scaleValueTextField->setMaximumWidth(100);
    scaleValueTextField->setToolTip(
        QStringLiteral("At-bats as a whole number; innings as 200 or 45.2 (.1 is 1/3, .2 is 2/3)"));
    // Both labels are buddies of the one field; only one of them shows at a time, the at-bats
    // label in hitting mode and the innings label in pitching mode.
    ABLabel->setBuddy(scaleValueTextField);
    IPLabel->setBuddy(scaleValueTextField);
    ScaleButton = makeButton(holder, QStringLiteral("ScaleButton"), QStringLiteral("Scale"),
                             ReturnPresses::Yes, QStringLiteral("Project the player's totals to the target"));
    scaleItDot =
        makeDot(holder, QStringLiteral("scaleItDot"), QStringLiteral("Press Scale to apply the target"));
    scaleErrorLabel = makeErrorLabel(holder, QStringLiteral("scaleErrorLabel"));

    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ABLabel);
    row->addWidget(IPLabel);
    row->addWidget(scaleValueTextField);
    row->addWidget(ScaleButton);
    row->addWidget(scaleItDot);
    row->addSpacing(12);
    // The error label's stretch of 4 against the trailing stretch of 1 gives a long message most
    // of the spare width.
    row->addWidget(scaleErrorLabel, 4);
    row->addStretch(1);
    return holder;
}

void DataScalingViewController::connectControls() {
    connect(seasonPopup, &QComboBox::activated, this, &DataScalingViewController::seasonsPopupButton);
    connect(teamPopup, &QComboBox::activated, this, &DataScalingViewController::teamPopupButton);
    connect(includePitchersCheckBox, &QCheckBox::clicked, this,
            &DataScalingViewController::includePitchersButton);
    connect(ScaleButton, &QPushButton::clicked, this, &DataScalingViewController::scaleTheData);
    // textEdited fires only when the user types, not on the setText in showLayout.
    connect(scaleValueTextField, &QLineEdit::textEdited, this,
            &DataScalingViewController::controlTextDidChange);
    // Pressing Return in the target field scales, just as the button does.
    connect(scaleValueTextField, &QLineEdit::returnPressed, this, &DataScalingViewController::scaleTheData);
    // Each lambda carries its table's mode, so one handler serves both tables.
    for (const Mode table : {Mode::Hitting, Mode::Pitching}) {
        QTableView* view = table == Mode::Hitting ? m_hitters.view() : m_pitchers.view();
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, table] { tableViewSelectionDidChange(table); });
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, table](int column) { tableViewColumnClicked(table, column); });
    }
}

// ---- value fields ----

void DataScalingViewController::setFieldTexts(const QStringList& texts) {
    for (int k = 1; k <= kFieldCount; ++k)
        textFields[static_cast<size_t>(k)]->setText(k <= texts.size() ? texts[k - 1] : QStringLiteral(" "));
}

void DataScalingViewController::clearScaleFields() {
    playerTextField->clear();
    setFieldTexts({});
    // An empty error also hides the label.
    showTargetError(QString());
}

void DataScalingViewController::setScaleControlsEnabled(bool enabled) {
    ScaleButton->setEnabled(enabled);
    scaleValueTextField->setEnabled(enabled);
}

void DataScalingViewController::showTargetError(const QString& error) {
    scaleErrorLabel->setText(error);
    scaleErrorLabel->setVisible(!error.isEmpty());
}

void DataScalingViewController::showLayout(Mode mode) {
    const bool hitting = mode == Mode::Hitting;
    m_mode = mode;
    (hitting ? hittingRadioButton : pitchingRadioButton)->setChecked(true);
    m_hitters.holder()->setVisible(hitting);
    m_pitchers.holder()->setVisible(!hitting);
    // Include pitchers can be used only in hitting mode with a team chosen, which means an index
    // above 0.
    includePitchersCheckBox->setEnabled(hitting && teamPopup->currentIndex() > 0);
    for (int k = 19; k <= kFieldCount; ++k) {
        textFields[static_cast<size_t>(k)]->setVisible(!hitting);
        labels[static_cast<size_t>(k)]->setVisible(!hitting);
    }
    IPLabel->setVisible(!hitting);
    ABLabel->setVisible(hitting);
    // A mode change disables Scale and the target field, resets the target to 1 and hides the dot.
    setScaleControlsEnabled(false);
    scaleValueTextField->setText(QStringLiteral("1"));
    scaleItDot->hide();
    const QStringList captions = hitting ? hittingFieldCaptions() : pitchingFieldCaptions();
    // Only as many labels as there are captions are relabelled; in hitting mode, labels 19 to 21
    // keep their old text but stay hidden.
    for (int k = 1; k <= captions.size(); ++k)
        labels[static_cast<size_t>(k)]->setText(captions[k - 1]);
}
