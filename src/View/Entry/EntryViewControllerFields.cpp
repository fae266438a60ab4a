// The entry fields, their captions and the totals area: what is shown for a hitting or a pitching
// line, in which colour, and the season totals written into it.
#include "EntryViewController.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

// Caption N names entry field N and total N.
const QStringList hittingCaptions = {"AB", "R",   "H",  "RBI", "2B",  "3B", "HR", "BB", "SO",
                                     "E",  "HBP", "DP", "SF",  "Sac", "SB", "CS", "PB"};
// Pitching uses only fields and totals 1 to 11; caption N still names field N and total N, so
// field 1 is IP and field 11 is Bk.
const QStringList pitchingCaptions = {"IP", "H", "BB", "SO", "ER", "R", "HR", "WP", "HBP", "E", "Bk"};

// Each count is the length of its caption list, 17 and 11; fillEntryFields clamps tags to the
// hitting count.
constexpr int hittingFieldCount = 17;
constexpr int pitchingFieldCount = 11;

const QColor enabledTextColour(0, 0, 0);
const QColor disabledTextColour(170, 170, 170);

// Setting both WindowText and Text lets one helper grey a label's caption and a line edit's typed
// text alike.
void colourText(QWidget* widget, bool enabled) {
    QPalette palette = widget->palette();
    const QColor& colour = enabled ? enabledTextColour : disabledTextColour;
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Only texts.size() captions are written: with the 11 pitching captions, captions 12 to 17 keep
// whatever text they had, which is why callers hide them.
void writeCaptions(const std::array<QLabel*, 17>& captions, const QStringList& texts) {
    for (qsizetype i = 0; i < texts.size(); ++i)
        captions[static_cast<size_t>(i)]->setText(texts[i]);
}

void setAllHidden(std::initializer_list<QWidget*> widgets, bool hidden) {
    for (QWidget* widget : widgets)
        widget->setHidden(hidden);
}

// A braced list cannot be deduced into the template parameter, so brace lists go to the
// initializer_list overload and arrays or vectors such as Totals come here.
template <typename Widgets> void setAllHidden(const Widgets& widgets, bool hidden) {
    for (QWidget* widget : widgets)
        widget->setHidden(hidden);
}

} // namespace

// ---- entry fields ----

void EntryViewController::showHittingFields(bool hide) {
    playerTextField->setHidden(hide);
    for (int i = 0; i < hittingFieldCount; ++i) {
        TextField[i]->setHidden(hide);
        label[i]->setHidden(hide);
    }
    // Captions are rewritten only when showing, since the same 17 labels serve both hitting and
    // pitching.
    if (!hide)
        writeCaptions(label, hittingCaptions);
}

void EntryViewController::showPitchingFields(bool hide) {
    // Fields 12 to 17 belong to hitting only; the caller hides them first.
    playerTextField->setHidden(hide);
    for (int i = 0; i < pitchingFieldCount; ++i) {
        TextField[i]->setHidden(hide);
        label[i]->setHidden(hide);
    }
    if (!hide)
        writeCaptions(label, pitchingCaptions);
    // The decision checkboxes appear and disappear with the pitching fields.
    hidePitchingCheckboxes(hide);
}

void EntryViewController::enableHittingFields(bool enabled) {
    for (int i = 0; i < hittingFieldCount; ++i)
        colourText(label[i], enabled);
    // The player field is greyed and disabled together with the number fields, so the whole line
    // changes state at once.
    colourText(playerTextField, enabled);
    playerTextField->setEnabled(enabled);
    for (int i = 0; i < hittingFieldCount; ++i)
        TextField[i]->setEnabled(enabled);
}

void EntryViewController::enablePitchingFields(bool enabled) {
    for (int i = 0; i < pitchingFieldCount; ++i)
        colourText(label[i], enabled);
    colourText(playerTextField, enabled);
    playerTextField->setEnabled(enabled);
    for (int i = 0; i < pitchingFieldCount; ++i)
        TextField[i]->setEnabled(enabled);
    enablePitchingCheckboxes(enabled);
}

void EntryViewController::enablePitchingCheckboxes(bool enabled) {
    for (QCheckBox* box : pitchingCheckboxes())
        box->setEnabled(enabled);
}

void EntryViewController::hidePitchingCheckboxes(bool hidden) {
    for (QCheckBox* box : pitchingCheckboxes())
        box->setHidden(hidden);
}

void EntryViewController::fillEntryFields(int firstTag, int lastTag, const QString& text) {
    // Tags are 1-based, tag N filling TextField[N - 1], and are clamped to 1 through 17:
    // fillEntryFields(0, 20, text) fills all 17 fields, and (5, 3) fills none.
    for (int tag = std::max(firstTag, 1); tag <= std::min(lastTag, hittingFieldCount); ++tag)
        TextField[static_cast<size_t>(tag - 1)]->setText(text);
}

QStringList EntryViewController::entryTexts(int lastTag) const {
    QStringList texts;
    // Index i of the result is field i + 1, read in tag order; the record code passes 17 for
    // hitting and 11 for pitching.
    for (int i = 0; i < lastTag; ++i)
        texts.append(TextField[static_cast<size_t>(i)]->text());
    return texts;
}

// ---- totals area ----

std::vector<QLabel*> EntryViewController::pitcherOnlyCaptions() const {
    // Listed in the same order as pitcherOnlyValues, seven apiece: holds, saves, blown saves,
    // games started, complete games, shutouts, quality starts.
    return {holdsLabel,         savesLabel,    blownSavesLabel,   gamesStartedLabel,
            completeGamesLabel, shutoutsLabel, qualityStartsLabel};
}

std::vector<QLabel*> EntryViewController::pitcherOnlyValues() const {
    return {holdsTotal,         savesTotal,    blownSavesTotal,   gamesStartedTotal,
            completeGamesTotal, shutoutsTotal, qualityStartsTotal};
}

std::vector<QLabel*> EntryViewController::totalsCaptions() const {
    std::vector<QLabel*> captions(totalsLabel.begin(), totalsLabel.end());
    // enableTotals walks this list and totalsValues separately, so the rate labels need not line
    // up with the rate values, whose order differs.
    captions.insert(captions.end(), {avgERALabel, opsLabel, obpLabel, slgWHIPLabel});
    for (QLabel* caption : pitcherOnlyCaptions())
        captions.push_back(caption);
    captions.push_back(winLossLabel);
    return captions;
}

std::vector<QLabel*> EntryViewController::totalsValues() const {
    std::vector<QLabel*> values(Totals.begin(), Totals.end());
    values.insert(values.end(), {avgERATotal, slgWHIPTotal, opsTotal, obpTotal, winLossTotal});
    for (QLabel* value : pitcherOnlyValues())
        values.push_back(value);
    return values;
}

void EntryViewController::enableTotals(bool enabled) {
    for (QLabel* caption : totalsCaptions())
        colourText(caption, enabled);
    // Values are disabled as well as greyed; captions are only recoloured.
    for (QLabel* value : totalsValues()) {
        colourText(value, enabled);
        value->setEnabled(enabled);
    }
}

void EntryViewController::showTotals(bool hide) {
    if (hide) {
        setAllHidden(Totals, true);
        dividingLine->hide();
        setAllHidden(totalsLabel, true);
        setAllHidden(
            {avgERALabel, opsLabel, obpLabel, slgWHIPLabel, avgERATotal, slgWHIPTotal, opsTotal, obpTotal},
            true);
        setAllHidden(pitcherOnlyCaptions(), true);
        setAllHidden({winLossLabel, winLossTotal}, true);
        setAllHidden(pitcherOnlyValues(), true);
        return;
    }
    // A chosen hitter wins over a chosen pitcher; with neither chosen, nothing is shown or hidden
    // and the area keeps its last layout.
    if (selectedHitter > 0) {
        setAllHidden(Totals, false);
        setAllHidden(totalsLabel, false);
        writeCaptions(totalsLabel, hittingCaptions);
        setAllHidden(
            {avgERALabel, opsLabel, obpLabel, slgWHIPLabel, avgERATotal, slgWHIPTotal, opsTotal, obpTotal},
            false);
        avgERALabel->setText(QStringLiteral("Avg"));
        opsLabel->setText(QStringLiteral("OPS"));
        obpLabel->setText(QStringLiteral("OBP"));
        slgWHIPLabel->setText(QStringLiteral("Slg"));
        setAllHidden(pitcherOnlyCaptions(), true);
        setAllHidden({winLossLabel, winLossTotal}, true);
        setAllHidden(pitcherOnlyValues(), true);
        dividingLine->show();
    } else if (selectedPitcher > 0) {
        for (int i = 0; i < hittingFieldCount; ++i) {
            // Totals 1 to 11 are shown and 12 to 17 hidden: i = 10 gives 10 >= 11 false, shown; i
            // = 11 gives true, hidden.
            Totals[i]->setHidden(i >= pitchingFieldCount);
            totalsLabel[i]->setHidden(i >= pitchingFieldCount);
        }
        setAllHidden({avgERALabel, slgWHIPLabel, avgERATotal, slgWHIPTotal}, false);
        // OBP and OPS have no pitching meaning; the Avg and Slg slots are reused for ERA and WHIP.
        setAllHidden({obpLabel, opsLabel, obpTotal, opsTotal}, true);
        writeCaptions(totalsLabel, pitchingCaptions);
        avgERALabel->setText(QStringLiteral("ERA"));
        slgWHIPLabel->setText(QStringLiteral("WHIP"));
        setAllHidden(pitcherOnlyCaptions(), false);
        setAllHidden({winLossLabel, winLossTotal}, false);
        setAllHidden(pitcherOnlyValues(), false);
        dividingLine->show();
    }
}

void EntryViewController::showHittingTotals(const Hitter& totals) {
    const QStringList texts = hittingTotalsTexts(totals);
    // Bounded by both the text count and 17, so a longer list from hittingTotalsTexts never runs
    // past the totals array.
    for (qsizetype i = 0; i < texts.size() && i < hittingFieldCount; ++i)
        Totals[static_cast<size_t>(i)]->setText(texts[i]);
    const HittingRates rates = hittingRates(totals);
    avgERATotal->setText(threeDecimalRateText(rates.avg));
    slgWHIPTotal->setText(threeDecimalRateText(rates.slg));
    obpTotal->setText(threeDecimalRateText(rates.obp));
    opsTotal->setText(threeDecimalRateText(rates.ops));
}

void EntryViewController::showPitchingTotals(const Pitcher& totals) {
    const QStringList texts = pitchingTotalsTexts(totals);
    // Only totals 1 to 11 are written, matching the pitching captions; totals 12 to 17 keep their
    // earlier text behind the hiding in showTotals.
    for (qsizetype i = 0; i < texts.size() && i < pitchingFieldCount; ++i)
        Totals[static_cast<size_t>(i)]->setText(texts[i]);
    holdsTotal->setText(QString::number(totals.hld));
    savesTotal->setText(QString::number(totals.sv));
    blownSavesTotal->setText(QString::number(totals.bs));
    gamesStartedTotal->setText(QString::number(totals.gs));
    completeGamesTotal->setText(QString::number(totals.cg));
    shutoutsTotal->setText(QString::number(totals.sh));
    qualityStartsTotal->setText(QString::number(totals.qs));
    winLossTotal->setText(winLossText(totals));
    const PitchingRates rates = pitchingRates(totals);
    // ERA and WHIP go into the Avg and Slg value labels with two decimals, against three for the
    // hitting rates.
    avgERATotal->setText(twoDecimalRateText(rates.era));
    slgWHIPTotal->setText(twoDecimalRateText(rates.whip));
}
