// The page's lifecycle: the settings are read from the user defaults when the page is built and
// written back when it is left.
#include "SettingsViewController.h"

#include "UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>

// Reads the stored values into the controls, so the constructor's build functions must have
// created them first.
void SettingsViewController::loadView() {
    loadSettings();
}

void SettingsViewController::viewDidLoad() {
    // The database is set up here only when managedContext is null.
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

// Radio clicks only change the selection members, so saving when the page is left is what writes a
// radio choice made after the last check box click.
void SettingsViewController::viewWillDisappear() {
    saveSettings();
}

// Same full write as when the page is left, so the current choices are stored when a save is
// prepared.
void SettingsViewController::prepareForSave() {
    saveSettings();
}

// A check box whose key was never stored keeps the state it had in the layout.
void SettingsViewController::loadSettings() {
    loadCheckBox(ALCheckBox, QStringLiteral("AL"));
    loadCheckBox(NLCheckBox, QStringLiteral("NL"));
    loadCheckBox(NegroCheckBox, QStringLiteral("Negro"));
    loadCheckBox(EastCheckBox, QStringLiteral("East"));
    loadCheckBox(WestCheckBox, QStringLiteral("West"));
    loadCheckBox(CentralCheckBox, QStringLiteral("Central"));
    loadCheckBox(SeasonCheckBox, QStringLiteral("SaveSeason"));

    // The launch step stores "ListFormat" before any page loads, so only the others fall back to the
    // layout; a stored entry date of 0 is no choice at all.
    loadRadioGroup(listFormatGroup, &listFormat, QStringLiteral("ListFormat"), WhenAbsent::KeepSelection);
    loadRadioGroup(nameFormatGroup, &nameFormat, QStringLiteral("NameFormat"), WhenAbsent::TakeFromLayout);
    loadRadioGroup(dateTypeGroup, &gameDate, QStringLiteral("DateType"), WhenAbsent::TakeFromLayout,
                   ZeroIsNoChoice::Yes);
    loadRadioGroup(teamNameFormatGroup, &teamNameFormat, QStringLiteral("TeamNameFormat"),
                   WhenAbsent::TakeFromLayout);
    loadRadioGroup(startPageGroup, &startPage, QStringLiteral("StartPage"), WhenAbsent::TakeFromLayout);
}

void SettingsViewController::loadCheckBox(QCheckBox* box, const QString& key) {
    // setChecked does not emit clicked, so loading never calls saveSettings.
    if (const std::optional<bool> stored = UserDefaults::storedBool(key))
        box->setChecked(*stored);
}

// There are three outcomes. A usable stored value becomes the selection and checks the matching
// radio. No choice with TakeFromLayout copies the layout's checked radio into the selection and
// leaves the radios alone. No choice with KeepSelection changes nothing. For example, "DateType"
// stored as 0 counts as no choice, so gameDate becomes 1 from the checked dateToday radio.
void SettingsViewController::loadRadioGroup(QButtonGroup* group, qint64* selection, const QString& key,
                                            WhenAbsent whenAbsent, ZeroIsNoChoice zeroIsNoChoice) {
    const std::optional<qint64> stored = UserDefaults::storedInteger(key);
    const bool noChoice = !stored || (zeroIsNoChoice == ZeroIsNoChoice::Yes && *stored == 0);
    if (!noChoice) {
        *selection = *stored;
        checkOnlyRadioTagged(group, *stored);
    } else if (whenAbsent == WhenAbsent::TakeFromLayout) {
        *selection = selectionFromLayout(group);
    }
}

qint64 SettingsViewController::selectionFromLayout(const QButtonGroup* group) {
    // checkedId is -1 when no radio is checked. It maps to 0, the value meaning no choice.
    const int tag = group->checkedId();
    return tag < 0 ? 0 : tag;
}

void SettingsViewController::checkOnlyRadioTagged(QButtonGroup* group, qint64 tag) {
    // An exclusive group cannot switch its last radio off, so lift exclusivity while clearing it.
    group->setExclusive(false);
    // A stored tag that matches no radio leaves all of them unchecked, while the selection still
    // holds that tag.
    for (QAbstractButton* radio : group->buttons())
        radio->setChecked(group->id(radio) == tag);
    group->setExclusive(true);
}

qint64 SettingsViewController::stateOf(const QCheckBox* box) {
    // Check boxes are stored as the integers 1 and 0, which loadCheckBox reads back as bools.
    return box->isChecked() ? 1 : 0;
}

// Every key is written on each call. A selection that was never set is stored as 0.
void SettingsViewController::saveSettings() {
    UserDefaults::setInteger(QStringLiteral("AL"), stateOf(ALCheckBox));
    UserDefaults::setInteger(QStringLiteral("NL"), stateOf(NLCheckBox));
    UserDefaults::setInteger(QStringLiteral("Negro"), stateOf(NegroCheckBox));
    UserDefaults::setInteger(QStringLiteral("East"), stateOf(EastCheckBox));
    UserDefaults::setInteger(QStringLiteral("West"), stateOf(WestCheckBox));
    UserDefaults::setInteger(QStringLiteral("Central"), stateOf(CentralCheckBox));
    UserDefaults::setInteger(QStringLiteral("NameFormat"), nameFormat);
    UserDefaults::setInteger(QStringLiteral("ListFormat"), listFormat);
    UserDefaults::setInteger(QStringLiteral("TeamNameFormat"), teamNameFormat);
    UserDefaults::setInteger(QStringLiteral("StartPage"), startPage);
    UserDefaults::setInteger(QStringLiteral("DateType"), gameDate);
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), stateOf(SeasonCheckBox));
}
