// Every question of two or more buttons the program asks, as its caller builds it: the answer that
// changes nothing comes last, and it is what the real alert's default button (Return), Escape and
// closing give, so no key pressed in haste records, deletes, renumbers, imports or quits.
#include "Alerts.h"
#include "AppDelegate.h"
#include "AppState.h"
#include "ModalAlerts.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Raises the question through its caller with scripted alerts and no primed answer.
Alerts::Question askedBy(const std::function<void()>& caller) {
    const bool wasScripted = Alerts::isScripted();
    Alerts::setScripted(true);
    Alerts::clearScript();
    caller();
    Alerts::Question asked;
    for (const Alerts::Shown& shown : Alerts::shown())
        if (shown.kind == QStringLiteral("ask"))
            asked = shown.question;
    Alerts::clearScript();
    Alerts::setScripted(wasScripted);
    return asked;
}

// The question of a failed save at quit, as the application delegate asks it.
Alerts::Question quitQuestion() {
    QTemporaryDir dataHome;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    Alerts::Question asked;
    {
        resetAppState();
        AppDelegate delegate;
        delegate.managedObjectContext()
            ->insertNewObject(QStringLiteral("Season"))
            ->setValue(QStringLiteral("id"), QStringLiteral("S1"));
        delegate.managedObjectContext()->failNextSaves(1);
        asked =
            askedBy([&] { EXPECT_EQ(delegate.applicationShouldTerminate(), AppDelegate::TerminateCancel); });
    }
    appDelegate = nullptr;
    managedContext = nullptr;
    resetAppState();
    qputenv("XDG_DATA_HOME", savedDataHome);
    return asked;
}

Alerts::Question question(const char* message, const QString& informative, const QStringList& buttons) {
    return {QString::fromUtf8(message), informative, buttons};
}

const QStringList yesNo = {QStringLiteral("Yes"), QStringLiteral("No")};

struct QuestionCase {
    const char* caller;
    std::function<Alerts::Question()> asked;
    const char* safeTitle; // the answer that changes nothing
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
    *out << c.caller;
}

// The questions the shared confirmations and the quit ask are raised through them; the pages' own are
// listed as the pages build them (the page tests check each page asks them so).
const QuestionCase questions[] = {
    {"ConfirmDelete",
     [] { return askedBy([] { EXPECT_FALSE(confirmDelete(QStringLiteral("this game"))); }); }, "No"},
    {"ConfirmCopySeason",
     [] {
         return askedBy(
             [] { EXPECT_FALSE(confirmCopySeason(QStringLiteral("1927"), QStringLiteral("1928"))); });
     },
     "No"},
    {"Quit", quitQuestion, "Cancel"},
    {"EntrySecondLine",
     [] {
         return question("Warning", QStringLiteral("Ada Quill already has a line in game 1. Record another?"),
                         yesNo);
     },
     "No"},
    {"EntrySecondDecision",
     [] {
         return question(
             "Warning",
             QStringLiteral("Cy Hollis already has the win in game 1. Record another winning pitcher?"),
             yesNo);
     },
     "No"},
    {"SeasonsImport",
     [] {
         return question("Import S.TXT into 1950?",
                         QStringLiteral("This season already has 3 games. Importing adds another 3."), yesNo);
     },
     "No"},
    {"ScheduleRenumber",
     [] {
         return question(
             "Warning",
             QStringLiteral(
                 "Renumber all 6 games of the season 1950 in date order? Every game gets a new number."),
             yesNo);
     },
     "No"},
    {"EditGamesSeveralLines",
     [] { return question("Warning", QStringLiteral("Give all 2 lines chosen the game number 3?"), yesNo); },
     "No"},
    {"ValidationRemove",
     [] {
         return question("Remove the orphan records found?", QStringLiteral("Orphans per season:\n1950: 2"),
                         {QStringLiteral("Remove"), QStringLiteral("Cancel")});
     },
     "Cancel"},
};

class EveryQuestion : public testing::TestWithParam<QuestionCase> {
protected:
    void SetUp() override {
        m_wasScripted = Alerts::isScripted();
        Alerts::clearScript();
        Alerts::setScripted(false);
    }
    void TearDown() override {
        Alerts::clearScript();
        Alerts::setScripted(m_wasScripted);
    }

private:
    bool m_wasScripted = false;
};

TEST_P(EveryQuestion, ListsTheAnswerThatChangesNothingLast) {
    const Alerts::Question asked = GetParam().asked();
    ASSERT_GE(asked.buttons.size(), 2);
    EXPECT_EQ(asked.buttons.last(), QString::fromUtf8(GetParam().safeTitle));
    EXPECT_EQ(answerThatChangesNothing(asked), asked.buttons.size() - 1);
}

TEST_P(EveryQuestion, RealAlertDefaultsAndEscapesToTheAnswerThatChangesNothing) {
    const Alerts::Question asked = GetParam().asked();
    const int safe = static_cast<int>(asked.buttons.size() - 1);
    QString defaultTitle;
    QString escapeTitle;
    whenMessageBoxShown([&](QMessageBox* box) {
        defaultTitle = box->defaultButton() ? box->defaultButton()->text() : QString();
        escapeTitle = box->escapeButton() ? box->escapeButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(Alerts::ask(asked), safe) << "Return";
    EXPECT_EQ(defaultTitle, QString::fromUtf8(GetParam().safeTitle));
    EXPECT_EQ(escapeTitle, QString::fromUtf8(GetParam().safeTitle));

    whenMessageBoxShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(Alerts::ask(asked), safe) << "Escape";
    whenMessageBoxShown([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(Alerts::ask(asked), safe) << "closed";
}

INSTANTIATE_TEST_SUITE_P(Callers, EveryQuestion, testing::ValuesIn(questions),
                         [](const testing::TestParamInfo<QuestionCase>& info) {
                             return std::string(info.param.caller);
                         });

} // namespace
