/*
 * Tests teamFullName and askHomeTeam against the loaded team list and scripted alerts. Around each
 * test the fixture resets the app state and turns alert scripting on. askHomeTeam's question is
 * then recorded in Alerts::shown and answered from Alerts::primeAnswer, so no user is waited for.
 */
#include "NameLookups.h"
#include "Alerts.h"
#include "AppState.h"

#include <gtest/gtest.h>

namespace {

TeamPtr makeTeam(const QString& id, const QString& city, const QString& name) {
    auto team = std::make_shared<Team>();
    team->ID = id;
    team->city = city;
    team->name = name;
    return team;
}

class NameLookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAppState();
        Alerts::setScripted(true);
        Alerts::clearScript();
    }
    void TearDown() override {
        Alerts::clearScript();
        resetAppState();
    }

    // Two teams share ID T1 with Boston first, and one team has an empty city. The cases can then
    // show that the first match wins and that an empty city still leaves the separating space.
    void loadTeams() {
        loadedTeams = {makeTeam("T1", "Boston", "Comets"), makeTeam("T2", "", "Rovers"),
                       makeTeam("T1", "Later", "Duplicate"), makeTeam("T3", "New York", "Harbors")};
    }
};

struct FullNameCase {
    const char* label;
    QString teamID;
    QString expected;
};

TEST_F(NameLookupsTest, TeamFullNameFindsTheFirstTeamWithExactlyThatID) {
    loadTeams();
    const FullNameCase cases[] = {
        {"city and name", "T3", "New York Harbors"},
        {"first of two teams with one ID", "T1", "Boston Comets"},
        {"empty city keeps the blank", "T2", " Rovers"},
        {"no team set", "Undefined", "Not Found"},
        {"empty ID", "", "Not Found"},
        {"part of an ID is no match", "T", "Not Found"},
        {"ID containing a team ID is no match", "T1X", "Not Found"},
    };
    for (const FullNameCase& c : cases)
        EXPECT_EQ(teamFullName(c.teamID), c.expected) << c.label;
}

TEST_F(NameLookupsTest, TeamFullNameWithoutLoadedTeamsIsNotFound) {
    EXPECT_EQ(teamFullName("T1"), "Not Found");
}

struct HomeTeamCase {
    const char* label;
    bool teamsLoaded;
    int answer; // button index the user picks; -1 when no button answered
    QStringList buttons;
    QString expected;
};

// Cancel, Escape or no answer at all record nothing: the caller gets no team.
TEST_F(NameLookupsTest, AskHomeTeamGivesTheChosenTeamOrNothingWhenCancelled) {
    const QStringList named = {"Boston Comets", "New York Harbors", "Cancel"};
    // Without loaded teams every team button reads Not Found, yet the button's index still picks
    // the ID passed in that place.
    const QStringList unknown = {"Not Found", "Not Found", "Cancel"};
    const HomeTeamCase cases[] = {
        {"first button is team A", true, 0, named, "T1"},
        {"second button is team B", true, 1, named, "T3"},
        {"Cancel gives no team", true, 2, named, ""},
        {"no answer gives no team", true, -1, named, ""},
        {"unknown teams, first button", false, 0, unknown, "T1"},
        {"unknown teams, second button", false, 1, unknown, "T3"},
    };
    // Each case starts from fresh state and an empty script, so the single recorded question
    // checked below belongs to this case.
    for (const HomeTeamCase& c : cases) {
        resetAppState();
        Alerts::clearScript();
        if (c.teamsLoaded)
            loadTeams();
        // With no primed answer the scripted question gets no button. This must act like Cancel
        // and yield an empty ID.
        if (c.answer >= 0)
            Alerts::primeAnswer(c.answer);

        EXPECT_EQ(askHomeTeam("T1", "T3"), c.expected) << c.label;

        ASSERT_EQ(Alerts::shown().size(), 1) << c.label;
        const Alerts::Shown& shown = Alerts::shown().first();
        EXPECT_EQ(shown.kind, "ask") << c.label;
        EXPECT_EQ(shown.question.message, "Warning") << c.label;
        EXPECT_EQ(shown.question.informative, "Please assign a home team") << c.label;
        EXPECT_EQ(shown.question.buttons, c.buttons) << c.label;
    }
}

} // namespace
