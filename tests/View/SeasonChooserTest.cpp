/*
 * Tests SeasonChooser and TeamChooser, which fill a combo box with a placeholder at index 0 and
 * one item per record, and map popup indexes back to those records. A season choice also
 * round-trips through UserDefaults as a Stored value of save flag, index and optional season ID,
 * and reselectStored puts that choice back into the popup. season() gives each season the ID of
 * its name plus "-ID", so cases can name IDs such as "2003-ID" directly.
 */
#include "SeasonChooser.h"
#include "TeamChooser.h"

#include "ViewFixture.h"

#include "Support/QStringPrinter.h"

namespace {

using CaseNames::PrintTo;

// Every call makes a new object, so two seasons of one name are distinct pointers that indexOf
// tells apart.
SeasonPtr season(const QString& name) {
    auto s = std::make_shared<Season>();
    s->name = name;
    s->ID = name + QStringLiteral("-ID");
    return s;
}

// seasons(3) gives "2001" to "2003", which sit at popup indexes 1 to 3.
std::vector<SeasonPtr> seasons(int count) {
    std::vector<SeasonPtr> list;
    for (int i = 1; i <= count; ++i)
        list.push_back(season(QString::number(2000 + i)));
    return list;
}

class SeasonChooserTest : public ViewFixture {};

TEST_F(SeasonChooserTest, ItemsStandForTheListThatFilledThem) {
    QComboBox popup;
    SeasonChooser chooser(&popup);
    // Two seasons with one name, and one named like the placeholder, are seasons like any other.
    std::vector<SeasonPtr> list = {season("1999"), season("1999"), season("Season")};
    chooser.fillSeasons(list);
    EXPECT_EQ(itemsOf(&popup), QStringList({"Season", "1999", "1999", "Season"}));
    EXPECT_EQ(popup.currentIndex(), 0);
    EXPECT_EQ(chooser.chosen(), nullptr);
    // Popup index i maps to list[i - 1]; 4 is past the three seasons and -1 is before the
    // placeholder, so both give null.
    EXPECT_EQ(chooser.at(2), list[1]);
    EXPECT_EQ(chooser.at(3), list[2]);
    EXPECT_EQ(chooser.at(4), nullptr);
    EXPECT_EQ(chooser.at(-1), nullptr);
    EXPECT_EQ(chooser.indexOf(list[1]), 2);
    // A different season with an equal name is not found, and not found gives 0, the placeholder's
    // index.
    EXPECT_EQ(chooser.indexOf(season("1999")), 0);

    // The app-wide list replaced later changes nothing the popup stands for.
    loadedSeasons = {season("2024")};
    // The popup still maps to the vector passed to fillSeasons; only the argumentless fillSeasons
    // below reads loadedSeasons anew.
    popup.setCurrentIndex(1);
    EXPECT_EQ(chooser.chosen(), list[0]);
    chooser.fillSeasons();
    EXPECT_EQ(itemsOf(&popup), QStringList({"Season", "2024"}));
    EXPECT_EQ(chooser.at(1), loadedSeasons[0]);
}

TEST_F(SeasonChooserTest, OtherPlaceholderAndEmptying) {
    QComboBox popup;
    SeasonChooser chooser(&popup, QStringLiteral("Copy Season"));
    // Filled first so that clear has items and records to remove; the custom placeholder survives
    // it.
    chooser.fillSeasons(seasons(2));
    chooser.clear();
    EXPECT_EQ(itemsOf(&popup), QStringList({"Copy Season"}));
    EXPECT_TRUE(chooser.records().empty());
}

// Inputs and expected results of one reselectStored call; saveSeason 0 leaves the popup on the
// placeholder.
struct ReselectCase {
    const char* label;
    int seasonCount;
    qint64 saveSeason, storedIndex;
    int popupIndex;          // selected afterwards
    int loadedPosition;      // 0-based position of the season returned; -1 for none
    qint64 storedIndexAfter; // the stored index after lowering
};
class ReselectStoredTest : public ViewFixture, public testing::WithParamInterface<ReselectCase> {};

TEST_P(ReselectStoredTest, SelectsTheStoredSeasonWhenAsked) {
    const ReselectCase& c = GetParam();
    QComboBox popup;
    SeasonChooser chooser(&popup);
    const std::vector<SeasonPtr> list = seasons(c.seasonCount);
    chooser.fillSeasons(list);
    // Built without a seasonID, so reselectStored goes by position; it may lower stored.index in
    // place, which the last check reads.
    SeasonChooser::Stored stored{c.saveSeason, c.storedIndex};
    const SeasonPtr chosen = chooser.reselectStored(stored);
    EXPECT_EQ(popup.currentIndex(), c.popupIndex);
    EXPECT_EQ(chosen, c.loadedPosition < 0 ? nullptr : list[static_cast<size_t>(c.loadedPosition)]);
    EXPECT_EQ(stored.index, c.storedIndexAfter);
}

// With three seasons a stored 5 is lowered to 2, one below the count, and selects "2002"; with
// saveSeason 0 it is still lowered but nothing is selected. With no seasons 1 becomes -1, while 3
// (the last season) and -4 stay as stored.
INSTANTIATE_TEST_SUITE_P(
    SeasonChooser, ReselectStoredTest,
    testing::Values(ReselectCase{"Second", 3, 1, 2, 2, 1, 2}, ReselectCase{"Last", 3, 1, 3, 3, 2, 3},
                    ReselectCase{"PlaceholderStored", 3, 1, 0, 0, -1, 0},
                    ReselectCase{"NotAskedFor", 3, 0, 2, 0, -1, 2},
                    ReselectCase{"PastTheListLoweredBelowTheLast", 3, 1, 5, 2, 1, 2},
                    ReselectCase{"PastTheListLoweredEvenWhenNotAskedFor", 3, 0, 5, 0, -1, 2},
                    ReselectCase{"NoSeasons", 0, 1, 1, 0, -1, -1},
                    ReselectCase{"BelowZero", 3, 1, -4, 0, -1, -4}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SeasonChooserTest, StoredChoiceReadsOverTheDefaults) {
    // readStored falls back to the passed pair where the settings hold nothing, and then has no
    // season ID.
    SeasonChooser::Stored stored = SeasonChooser::readStored({7, 8});
    EXPECT_EQ(stored.saveSeason, 7);
    EXPECT_EQ(stored.index, 8);
    EXPECT_FALSE(stored.seasonID.has_value());
    QComboBox popup;
    SeasonChooser chooser(&popup);
    const std::vector<SeasonPtr> list = seasons(3);
    chooser.fillSeasons(list);
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    // writeStored stores the popup index together with the ID of the season there: 3 is list[2],
    // so "2003-ID".
    chooser.writeStored(3);
    stored = SeasonChooser::readStored({});
    EXPECT_EQ(stored.saveSeason, 1);
    EXPECT_EQ(stored.index, 3);
    EXPECT_EQ(stored.seasonID, list[2]->ID);
    chooser.writeStored(0);
    EXPECT_EQ(SeasonChooser::readStored({}).seasonID, QString());
    // An index the popup cannot resolve leaves the ID it stood for.
    chooser.writeStored(2);
    // The index itself is written as given, not lowered, so 9 reads back.
    chooser.writeStored(9);
    stored = SeasonChooser::readStored({});
    EXPECT_EQ(stored.index, 9);
    EXPECT_EQ(stored.seasonID, list[1]->ID);
}

// The season remembered by ID survives a rename that reorders the list; settings older than the ID
// still go by the position.
struct StoredIDCase {
    const char* label;
    std::optional<QString> storedID; // absent: no "SeasonID" in the settings
    qint64 storedIndex;
    int popupIndex;
    // The "Season" setting after reselectStored, which writes back the index the ID resolved to.
    qint64 seasonSettingAfter;
};
class StoredSeasonIDTest : public ViewFixture, public testing::WithParamInterface<StoredIDCase> {};

TEST_P(StoredSeasonIDTest, TheIDDecidesWhenStored) {
    const StoredIDCase& c = GetParam();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), c.storedIndex);
    if (c.storedID)
        UserDefaults::setObject(QStringLiteral("SeasonID"), *c.storedID);
    QComboBox popup;
    SeasonChooser chooser(&popup);
    const std::vector<SeasonPtr> list = seasons(3);
    chooser.fillSeasons(list);
    SeasonChooser::Stored stored = SeasonChooser::readStored({});
    const SeasonPtr chosen = chooser.reselectStored(stored);
    EXPECT_EQ(popup.currentIndex(), c.popupIndex);
    EXPECT_EQ(chosen, chooser.at(c.popupIndex));
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), c.seasonSettingAfter);
    // Once resolved, the page's own index decides for the rest of the visit.
    EXPECT_FALSE(stored.seasonID.has_value());
}

// "IDMovedDown" stores index 1 but "2003-ID", found at popup index 3, so 3 is selected and written
// back. An unknown or empty ID selects the placeholder and writes 0 rather than using index 2;
// only settings without any ID go by position.
INSTANTIATE_TEST_SUITE_P(SeasonChooser, StoredSeasonIDTest,
                         testing::Values(StoredIDCase{"IDMovedDown", QStringLiteral("2003-ID"), 1, 3, 3},
                                         StoredIDCase{"IDAtItsPlace", QStringLiteral("2002-ID"), 2, 2, 2},
                                         StoredIDCase{"IDGone", QStringLiteral("1999-ID"), 2, 0, 0},
                                         StoredIDCase{"NoSeasonStored", QString(), 2, 0, 0},
                                         StoredIDCase{"OlderSettings", std::nullopt, 2, 2, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- teams ----

TeamPtr team(const QString& city, const QString& name, const QString& id) {
    auto t = std::make_shared<Team>();
    t->city = city;
    t->name = name;
    t->ID = id;
    return t;
}

// Format 0 titles by city and name, 2 by city alone and 3 by name alone; the "Team" placeholder
// leads and equal titles are kept.
TEST_F(SeasonChooserTest, TeamPopupTitlesByTheNameFormatAndResolvesByIndex) {
    QComboBox popup;
    TeamChooser chooser(&popup);
    const std::vector<TeamPtr> teams = {team("Boston", "Pilgrims", "B"), team("Boston", "Beaneaters", "N"),
                                        team("Boston", "Pilgrims", "B2")};
    const std::pair<qint64, QStringList> formats[] = {
        {0, {"Team", "Boston Pilgrims", "Boston Beaneaters", "Boston Pilgrims"}},
        {2, {"Team", "Boston", "Boston", "Boston"}},
        {3, {"Team", "Pilgrims", "Beaneaters", "Pilgrims"}}};
    for (const auto& [format, titles] : formats) {
        chooser.fillTeams(teams, format);
        EXPECT_EQ(itemsOf(&popup), titles) << format;
    }
    // The placeholder and past-the-end indexes give an empty ID, and an unknown ID gives index 0,
    // as SeasonChooser::indexOf does.
    EXPECT_EQ(chooser.idAt(3), "B2");
    EXPECT_EQ(chooser.idAt(0), "");
    EXPECT_EQ(chooser.idAt(4), "");
    EXPECT_EQ(chooser.indexOfID("N"), 2);
    EXPECT_EQ(chooser.indexOfID("X"), 0);
    // Items 1 and 3 share a title, so choosing resolves by index: 3 is teams[2], ID "B2", not the
    // first Pilgrims.
    popup.setCurrentIndex(3);
    EXPECT_EQ(chooser.chosen(), teams[2]);
}

} // namespace
