/*
 * Builds the positions sheet: a bold label with the hitter's name and positions, twelve position
 * check boxes in three columns, and a substitute box, all in one button group whose ids are their
 * tags. The constructor reads the hand-over object, splits its position text on "-" into
 * positionArray and ticks the boxes whose codes appear there. Each click reaches checkboxClicked,
 * which appends or removes the clicked code in positionArray, joins the list again with "-", and
 * writes the result and the substitute flag back to the hand-over object.
 */
#include "BoxScorePositionsViewController.h"

#include "BoxScorePositionSingleton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <array>

namespace {

// One past the last position tag (12), so checkboxClicked's `tag < kSubstituteTag` test tells a
// position box from the substitute box.
constexpr int kSubstituteTag = 13;

// Indexed by tag; index 0 has no box in kBoxes, so "Unused" is never shown as a box title.
const std::array<const char*, 13> kCodes = {"Unused", "P",  "C",  "1B", "2B", "3B", "SS",
                                            "LF",     "CF", "RF", "DH", "PH", "PR"};

// The boxes in the order the sheet shows them, with their tags.
struct PositionBox {
    const char* outlet;
    int tag;
};
// The constructor places entry i at grid row 1 + i / 3, column i % 3: entry 9, "ButtonDH", goes to
// row 4, column 0.
constexpr std::array<PositionBox, 12> kBoxes = {{{"ButtonP", 1},
                                                 {"ButtonC", 2},
                                                 {"Button1B", 3},
                                                 {"Button2B", 4},
                                                 {"Button3B", 5},
                                                 {"ButtonSS", 6},
                                                 {"ButtonLF", 7},
                                                 {"ButtonCF", 8},
                                                 {"ButtonRF", 9},
                                                 {"ButtonDH", 10},
                                                 {"ButtonPH", 11},
                                                 {"ButtonPR", 12}}};

} // namespace

QString BoxScorePositionsViewController::positionCode(int tag) {
    // Any tag outside 0..12, such as the substitute's 13, gives an empty string.
    return tag >= 0 && tag < int(kCodes.size()) ? QString::fromLatin1(kCodes[size_t(tag)]) : QString();
}

BoxScorePositionsViewController::BoxScorePositionsViewController(QWidget* parent)
    : BoxScoreSheet(QStringLiteral("BoxScorePositionsWindowController"), QStringLiteral("Positions"),
                    parent) {
    auto* content = new QWidget(this);
    playerName = new QLabel(content);
    playerName->setObjectName(QStringLiteral("playerName"));
    QFont bold = playerName->font();
    bold.setBold(true);
    playerName->setFont(bold);
    playerName->setMinimumWidth(260);

    boxes = new QButtonGroup(this);
    // Not exclusive, so a hitter can hold several positions; the group still numbers the boxes and
    // reports every click through one idClicked signal.
    boxes->setExclusive(false);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(playerName, 0, 0, 1, 3);
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        const PositionBox& box = kBoxes[i];
        QCheckBox* check = makeBox(QString::fromLatin1(box.outlet), positionCode(box.tag), box.tag);
        grid->addWidget(check, 1 + int(i) / 3, int(i) % 3);
    }
    substituteBox = makeBox(QStringLiteral("substituteBox"), QStringLiteral("Substitute"), kSubstituteTag);
    // Row 5 lies under the four rows of position boxes, spanning all three columns.
    grid->addWidget(substituteBox, 5, 0, 1, 3);
    setContent(content);
    // idClicked fires on user clicks, not on setChecked, so ticking the boxes from the hand-over
    // object below does not append codes a second time.
    connect(boxes, &QButtonGroup::idClicked, this, &BoxScorePositionsViewController::checkboxClicked);

    const BoxScorePositionSingleton& handOver = BoxScorePositionSingleton::shared();
    thePlayerName = handOver.name;
    thePlayerPosition = handOver.position;
    thePlayerSubstitute = handOver.substitute;
    playerName->setText(thePlayerName + QStringLiteral(" ") + thePlayerPosition);
    // Splitting an empty text gives one empty element, which a later join would turn into a
    // leading dash ("-P"); the guard leaves positionArray empty instead.
    if (!thePlayerPosition.isEmpty())
        positionArray = thePlayerPosition.split(QLatin1Char('-'));
    setPositionBoxes(thePlayerPosition);
}

QCheckBox* BoxScorePositionsViewController::makeBox(const QString& outlet, const QString& title, int tag) {
    auto* box = new QCheckBox(title, this);
    box->setObjectName(outlet);
    boxes->addButton(box, tag);
    return box;
}

void BoxScorePositionsViewController::setPositionBoxes(const QString& position) {
    // The box starts unticked, so only a true flag needs setting.
    if (thePlayerSubstitute)
        substituteBox->setChecked(true);
    const QStringList parts = position.split(QLatin1Char('-'));
    for (const PositionBox& box : kBoxes)
        if (parts.contains(positionCode(box.tag)))
            boxes->button(box.tag)->setChecked(true);
}

void BoxScorePositionsViewController::checkboxClicked(int tag) {
    if (tag >= 0 && tag < kSubstituteTag) {
        const QString code = positionCode(tag);
        // The box's state after the click decides: ticked appends the code at the end, unticked
        // removes its first occurrence.
        if (boxes->button(tag) && boxes->button(tag)->isChecked())
            positionArray.append(code);
        else
            positionArray.removeOne(code);
    }
    const QString position = positionArray.join(QLatin1Char('-'));
    BoxScorePositionSingleton& handOver = BoxScorePositionSingleton::shared();
    handOver.substitute = substituteBox->isChecked();
    // Four spaces set a substitute's name in from the starters', as in a box score.
    const QString indent = handOver.substitute ? QStringLiteral("    ") : QString();
    playerName->setText(indent + thePlayerName + QStringLiteral(" ") + position);
    // Written on every click, so the hand-over object is already changed before OK or Cancel is
    // pressed.
    handOver.position = position;
}
