/*
 * Tests how the settings page maps stored integer settings to its check boxes and radio groups and
 * writes them back. Each test seeds UserDefaults keys and opens the page through the fixture,
 * which leaves the store unset so the page must build it. It then finds controls by object name
 * and reads back what was stored. Leaving the page, calling saveSettings or toggling any check box
 * writes settings, while a radio click alone only changes the page's fields.
 */
#include "SettingsViewController.h"
#include "StorePageFixture.h"
#include "Support/QStringPrinter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMap>
#include <QRadioButton>
#include <memory>
#include <optional>

namespace {

// The twelve keys that a full save writes: storedSettings and the tests that compare a size with
// allKeys depend on this list.
const QStringList allKeys = {"AL",       "NL",         "Negro",      "East",           "West",
                             "Central",  "NameFormat", "ListFormat", "TeamNameFormat", "StartPage",
                             "DateType", "SaveSeason"};

// Absent keys are left out rather than read as 0, so the map's size counts the keys written. With
// only ListFormat seeded, the size is 1.
QMap<QString, qint64> storedSettings() {
    QMap<QString, qint64> stored;
    for (const QString& key : allKeys)
        if (UserDefaults::contains(key))
            stored.insert(key, UserDefaults::integer(key));
    return stored;
}

// The page starts with no store set up: it sets the store up itself.
class SettingsTest : public StorePageFixture<SettingsViewController> {
protected:
    SettingsTest() : StorePageFixture({1080, 760}, StoreAtStart::LeftToThePage) {}

    // Returns false both for an unchecked button and for a name that matches no control.
    bool isOn(const char* name) const {
        const QAbstractButton* button = control(page.get(), QString::fromLatin1(name));
        return button != nullptr && button->isChecked();
    }
    // The names of the radios that are on in the group holding the named radio.
    QStringList radiosOnBeside(const char* name) const {
        QStringList on;
        const QAbstractButton* radio = control(page.get(), QString::fromLatin1(name));
        // Returns a marker rather than an empty list, because an empty list is the expected result
        // for "no radio checked".
        if (radio == nullptr || radio->group() == nullptr)
            return {QStringLiteral("(no group)")};
        // Collects every checked button in the group, so an empty result means the stored value
        // matched no radio.
        for (const QAbstractButton* button : radio->group()->buttons())
            if (button->isChecked())
                on.append(button->objectName());
        return on;
    }
    void clickControl(const char* name) { click(page.get(), QString::fromLatin1(name)); }
};

TEST_F(SettingsTest, FirstRunShowsTheLayoutAndLeavingWritesAllTwelveKeys) {
    // Only ListFormat is seeded, so every other state checked below comes from the layout's
    // defaults.
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 2); // what the launch step stores
    SettingsViewController& settings = openPage();

    EXPECT_TRUE(isOn("SeasonCheckBox"));
    EXPECT_TRUE(isOn("ALCheckBox"));
    EXPECT_TRUE(isOn("NLCheckBox"));
    EXPECT_FALSE(isOn("NegroCheckBox"));
    EXPECT_TRUE(isOn("EastCheckBox"));
    EXPECT_TRUE(isOn("WestCheckBox"));
    EXPECT_TRUE(isOn("CentralCheckBox"));
    // A stored ListFormat of 2 checks listByGameNumber rather than listByDate.
    EXPECT_EQ(radiosOnBeside("listByDate"), QStringList{"listByGameNumber"});
    EXPECT_EQ(settings.listFormat, 2);
    EXPECT_EQ(settings.nameFormat, 1);
    EXPECT_EQ(settings.teamNameFormat, 1);
    EXPECT_EQ(settings.startPage, 1);
    EXPECT_EQ(settings.gameDate, 1);
    EXPECT_EQ(storedSettings().size(), 1); // loading writes nothing

    // Leaving the page writes every key, including untouched layout values such as Negro 0.
    settings.viewWillDisappear();
    const QMap<QString, qint64> expected = {{"AL", 1},         {"NL", 1},         {"Negro", 0},
                                            {"East", 1},       {"West", 1},       {"Central", 1},
                                            {"NameFormat", 1}, {"ListFormat", 2}, {"TeamNameFormat", 1},
                                            {"StartPage", 1},  {"DateType", 1},   {"SaveSeason", 1}};
    EXPECT_EQ(storedSettings(), expected);
}

// name becomes the test-name suffix. A stored value of nullopt means the key is removed before
// opening. anyRadioOfGroup is any member, used only to find the group. radiosOn lists the radios
// expected checked, and saved is the value read back after saving.
struct RadioCase {
    const char* name;
    const char* key;
    std::optional<qint64> stored;
    const char* anyRadioOfGroup;
    QStringList radiosOn;
    qint64 saved;
};

class StoredRadioValue : public SettingsTest, public testing::WithParamInterface<RadioCase> {};

TEST_P(StoredRadioValue, SetsTheRadiosAndIsWrittenBack) {
    const RadioCase& c = GetParam();
    // ListFormat is seeded in every case, so only the key under test differs. The ListFormat rows
    // then overwrite or remove it.
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 2);
    if (c.stored)
        UserDefaults::setInteger(QString::fromLatin1(c.key), *c.stored);
    else
        UserDefaults::remove(QString::fromLatin1(c.key));

    openPage();
    EXPECT_EQ(radiosOnBeside(c.anyRadioOfGroup), c.radiosOn);
    // Writes the settings without leaving the page.
    page->saveSettings();
    EXPECT_EQ(UserDefaults::integer(QString::fromLatin1(c.key)), c.saved);
}

// Values with no matching radio, such as NameFormat 7 or StartPage 12, leave the group unchecked
// yet are written back unchanged. An absent key falls back to the layout's checked radio and saves
// 1. The exceptions are ListFormat, which shows no choice and saves 0, and DateType, where 0 is
// treated as absent.
INSTANTIATE_TEST_SUITE_P(
    Groups, StoredRadioValue,
    testing::Values(
        RadioCase{"LastNameFirst", "NameFormat", 2, "FirstFirstButton", {"LastFirstButton"}, 2},
        RadioCase{"NameFormatWithoutRadio", "NameFormat", 7, "FirstFirstButton", {}, 7},
        RadioCase{"TeamNameAlone", "TeamNameFormat", 3, "teamNameFull", {"teamNameMascot"}, 3},
        RadioCase{"TeamNameFromLayout", "TeamNameFormat", std::nullopt, "teamNameFull", {"teamNameFull"}, 1},
        RadioCase{"StartAtTeams", "StartPage", 4, "startPageSettings", {"startPageTeams"}, 4},
        RadioCase{
            "StartAtLastVisited", "StartPage", 13, "startPageSettings", {"startPageLastPageVisited"}, 13},
        RadioCase{"StartAtValidationHasNoRadio", "StartPage", 12, "startPageSettings", {}, 12},
        RadioCase{
            "StartPageFromLayout", "StartPage", std::nullopt, "startPageSettings", {"startPageSettings"}, 1},
        RadioCase{"LastDateEntered", "DateType", 2, "dateToday", {"dateLast"}, 2},
        RadioCase{"DateTypeZeroIsNoChoice", "DateType", 0, "dateToday", {"dateToday"}, 1},
        RadioCase{"ListByDate", "ListFormat", 1, "listByDate", {"listByDate"}, 1},
        RadioCase{"ListFormatAbsentKeepsNoChoice", "ListFormat", std::nullopt, "listByDate", {}, 0}),
    [](const testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.name); });

// Only AL, Negro, Central and SaveSeason are stored, so NL, East and West must keep the layout's
// checked state.
TEST_F(SettingsTest, StoredCheckBoxStatesReplaceTheLayoutAndAbsentOnesKeepIt) {
    UserDefaults::setInteger(QStringLiteral("AL"), 0);
    UserDefaults::setInteger(QStringLiteral("Negro"), 1);
    UserDefaults::setInteger(QStringLiteral("Central"), 0);
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 0);
    openPage();
    EXPECT_FALSE(isOn("ALCheckBox"));
    EXPECT_TRUE(isOn("NLCheckBox"));
    EXPECT_TRUE(isOn("NegroCheckBox"));
    EXPECT_TRUE(isOn("EastCheckBox"));
    EXPECT_TRUE(isOn("WestCheckBox"));
    EXPECT_FALSE(isOn("CentralCheckBox"));
    EXPECT_FALSE(isOn("SeasonCheckBox"));
}

// The radio click changes nameFormat only. The later box click writes all twelve keys, including
// the pending NameFormat 2.
TEST_F(SettingsTest, ARadioClickAloneSavesNothingAndABoxClickSavesItAtOnce) {
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 2);
    openPage();
    clickControl("LastFirstButton");
    EXPECT_EQ(page->nameFormat, 2);
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("NameFormat")));

    clickControl("NegroCheckBox");
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("NameFormat")), 2);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Negro")), 1);
    EXPECT_EQ(storedSettings().size(), allKeys.size());
}

TEST_F(SettingsTest, EveryBoxSavesWhenClicked) {
    openPage();
    for (const char* box : {"SeasonCheckBox", "ALCheckBox", "NLCheckBox", "NegroCheckBox", "EastCheckBox",
                            "WestCheckBox", "CentralCheckBox"}) {
        // Clearing before each click shows that this click alone produced a full save.
        clearUserDefaults();
        clickControl(box);
        EXPECT_EQ(storedSettings().size(), allKeys.size()) << box;
    }
}

TEST_F(SettingsTest, ChoicesSurviveANewPage) {
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 2);
    openPage();
    // Each click toggles a box, so AL, West and Season go off and Negro goes on.
    for (const char* control :
         {"LastFirstButton", "teamNameCity", "startPageSchedule", "dateLast", "listByDate", "ALCheckBox",
          "NegroCheckBox", "WestCheckBox", "SeasonCheckBox"})
        clickControl(control);
    page->viewWillDisappear();
    // The page is destroyed so that the next openPage builds a fresh controller that sees only
    // stored values.
    page.reset();

    SettingsViewController& reopened = openPage();
    EXPECT_EQ(reopened.nameFormat, 2);
    EXPECT_EQ(reopened.teamNameFormat, 2);
    // startPageSchedule is stored as 8, teamNameCity as 2 and listByDate as 1.
    EXPECT_EQ(reopened.startPage, 8);
    EXPECT_EQ(reopened.gameDate, 2);
    EXPECT_EQ(reopened.listFormat, 1);
    for (const char* on : {"LastFirstButton", "teamNameCity", "startPageSchedule", "dateLast", "listByDate",
                           "NLCheckBox", "NegroCheckBox", "EastCheckBox", "CentralCheckBox"})
        EXPECT_TRUE(isOn(on)) << on;
    for (const char* off : {"FirstFirstButton", "teamNameFull", "startPageSettings", "dateToday",
                            "listByGameNumber", "ALCheckBox", "WestCheckBox", "SeasonCheckBox"})
        EXPECT_FALSE(isOn(off)) << off;
}

TEST_F(SettingsTest, LoadingSetsUpTheStore) {
    // The fixture starts with no managed context. Opening the page must create one and set
    // appDelegate to the fixture's stack.
    ASSERT_EQ(managedContext, nullptr);
    openPage();
    EXPECT_NE(managedContext, nullptr);
    EXPECT_EQ(appDelegate, stack.get());
}

TEST_F(SettingsTest, WorksFromTheKeyboard) {
    openPage();
    page->activateWindow();
    // Key events reach only the active window, so the test waits for activation before sending
    // keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QWidget* seasonBox = control<QWidget>(page.get(), QStringLiteral("SeasonCheckBox"));
    ASSERT_NE(seasonBox, nullptr);
    seasonBox->setFocus();
    // The tab order leads from SeasonCheckBox to ALCheckBox.
    QTest::keyClick(seasonBox, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("ALCheckBox"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // a box toggled by key saves too
    EXPECT_FALSE(isOn("ALCheckBox"));
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("AL")), 0);

    QWidget* nameRadio = control<QWidget>(page.get(), QStringLiteral("FirstFirstButton"));
    nameRadio->setFocus();
    // The Down arrow moves the check within the group, selecting LastFirstButton just as a click
    // would.
    QTest::keyClick(nameRadio, Qt::Key_Down);
    EXPECT_TRUE(isOn("LastFirstButton"));
    EXPECT_EQ(page->nameFormat, 2);
}

} // namespace
