/*
 * Checks that askUser and reportError reach whichever UserPrompts object is installed, and what
 * they give back when none is. RecordingPrompts answers every question with one fixed index and
 * logs each question's informative text and each error. The fixture puts the earlier prompts back
 * after each test.
 */
#include "UserPrompts.h"

#include <gtest/gtest.h>

namespace {

class RecordingPrompts : public UserPrompts {
public:
    int ask(const UserQuestion& question) override {
        asked.append(question.informative);
        return answer;
    }
    void showError(const QString& description, const QString& failureReason) override {
        // The bar joins description and reason, so an error with no reason logs with a trailing
        // bar, as in "No reason.|".
        errors.append(description + QLatin1Char('|') + failureReason);
    }
    int answer = 1;
    QStringList asked;
    QStringList errors;
};

// The test program installs the scripted alerts; each test puts them back.
class UserPromptsTest : public testing::Test {
protected:
    void SetUp() override { m_saved = UserPrompts::installed(); }
    // RecordingPrompts lives on the test's stack, so leaving it installed would keep a pointer to
    // a destroyed object.
    void TearDown() override { UserPrompts::install(m_saved); }

private:
    UserPrompts* m_saved = nullptr;
};

TEST_F(UserPromptsTest, QuestionsAndErrorsGoToTheInstalledPrompts) {
    RecordingPrompts prompts;
    UserPrompts::install(&prompts);
    EXPECT_EQ(askUser({QStringLiteral("Warning"), QStringLiteral("Which?"), {"A", "B"}}), 1);
    reportError(QStringLiteral("Could not save."), QStringLiteral("Disk full."));
    reportError(QStringLiteral("No reason."));
    EXPECT_EQ(prompts.asked, QStringList({"Which?"}));
    EXPECT_EQ(prompts.errors, QStringList({"Could not save.|Disk full.", "No reason.|"}));
}

TEST_F(UserPromptsTest, WithoutPromptsTheAnswerThatChangesNothingAnswersAndNothingBlocks) {
    UserPrompts::install(nullptr);
    // The expected answers are the index of "No" (1), the index of "Cancel" (2), and -1 when the
    // only button is OK or there are no buttons.
    EXPECT_EQ(askUser({QStringLiteral("Warning"), QStringLiteral("Delete?"), {"Yes", "No"}}), 1);
    EXPECT_EQ(askUser({QStringLiteral("Warning"), QStringLiteral("Which?"), {"A", "B", "Cancel"}}), 2);
    EXPECT_EQ(askUser({QStringLiteral("Done"), QStringLiteral("Imported."), {"OK"}}), -1);
    EXPECT_EQ(askUser({QStringLiteral("Done"), QStringLiteral("Nothing to press."), {}}), -1);
    reportError(QStringLiteral("Only logged."));
}

} // namespace
