/*
 * Tests the alerts helpers in two modes: a scripted mode that records each alert in a list and
 * answers from primed answers and paths, and the real Qt dialogs. Scripted tests use the
 * ScriptedAlerts fixture, which turns scripting on and clears the script around each test, so
 * primed answers and records never carry over. Real-dialog tests call whenModalShown before the
 * blocking alert call, so a timer acts on the dialog from inside that call's own event loop and
 * ends it. They also check that icons taken up front spare an alert from reading an unresponsive
 * icon theme, and which answer each way of leaving without a click gives.
 */
#include "Alerts.h"
#include "ButtonTitle.h"

#include "Support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// SetUp and TearDown both clear the script, and TearDown turns scripting off, because the
// RealAlerts tests assert that scripting is off and expect real dialogs.
class ScriptedAlerts : public testing::Test {
protected:
    void SetUp() override {
        Alerts::setScripted(true);
        Alerts::clearScript();
    }
    void TearDown() override {
        Alerts::clearScript();
        Alerts::setScripted(false);
    }
};

// The expected button titles in order, so index 0 is Yes and index 1 is No.
const QStringList yesNo = {"Yes", "No"};

struct DeleteCase {
    const char* words;
    // No value means nothing is primed, so the unprimed rule applies: the last button, No at index
    // 1.
    std::optional<int> answer;
    bool confirmed;
};

// Names the case in gtest's failure output; a missing answer prints as -1.
void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << '"' << c.words << "\" answered " << c.answer.value_or(-1);
}

class ConfirmDelete : public ScriptedAlerts, public testing::WithParamInterface<DeleteCase> {};

// Traced: 0 is Yes, giving true; 1 is No, giving false; no primed answer gives No, so false; 2 is
// beyond both buttons, giving false. Only index 0 confirms.
TEST_P(ConfirmDelete, AsksWarningWithYesNoAndIsTrueOnlyForYes) {
    if (GetParam().answer)
        Alerts::primeAnswer(*GetParam().answer);
    EXPECT_EQ(confirmDelete(QString::fromUtf8(GetParam().words)), GetParam().confirmed);
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Shown& shown = Alerts::shown().first();
    EXPECT_EQ(shown.kind, "ask");
    EXPECT_EQ(shown.question.message, "Warning");
    EXPECT_EQ(shown.question.informative,
              QStringLiteral("Are you sure you want to delete ") + QString::fromUtf8(GetParam().words) + "?");
    EXPECT_EQ(shown.question.buttons, yesNo);
}

// The last case shows that empty words still ask, and still confirm on 0.
INSTANTIATE_TEST_SUITE_P(Answers, ConfirmDelete,
                         testing::Values(DeleteCase{"this season", 0, true},
                                         DeleteCase{"this team", 1, false},
                                         DeleteCase{"these games", std::nullopt, false},
                                         DeleteCase{"this player", 2, false}, DeleteCase{"", 0, true}));

// The text is built by plain concatenation, so "delete " plus nothing plus "?" leaves one space
// before the question mark.
TEST_F(ScriptedAlerts, EmptyWordsLeaveNothingBetweenDeleteAndQuestionMark) {
    confirmDelete("");
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().first().question.informative, "Are you sure you want to delete ?");
}

// Both calls are recorded, but only the first record is checked: it names the source season, then
// the new one.
TEST_F(ScriptedAlerts, ConfirmCopySeasonNamesBothSeasons) {
    Alerts::primeAnswer(0);
    EXPECT_TRUE(confirmCopySeason("2019", "2020 Spring"));
    Alerts::primeAnswer(1);
    EXPECT_FALSE(confirmCopySeason("2019", "2020 Spring"));
    ASSERT_EQ(Alerts::shown().size(), 2);
    const Alerts::Question& question = Alerts::shown().first().question;
    EXPECT_EQ(question.message, "Warning");
    EXPECT_EQ(question.informative,
              "Copy teams, divisions, and leagues from 2019 to the new season called 2020 Spring?");
    EXPECT_EQ(question.buttons, yesNo);
}

// Primed answers form a queue taken first in, first out; with three buttons, an empty queue gives
// index 2.
TEST_F(ScriptedAlerts, PrimedAnswersAreConsumedInOrder) {
    Alerts::primeAnswer(2);
    Alerts::primeAnswer(0);
    const Alerts::Question question{"Warning", "Which?", {"A", "B", "C"}};
    EXPECT_EQ(Alerts::ask(question), 2);
    EXPECT_EQ(Alerts::ask(question), 0);
    EXPECT_EQ(Alerts::ask(question), 2); // unprimed: the last button, as a user who only presses Return
    Alerts::primeAnswer(-1);
    EXPECT_EQ(Alerts::ask(question), -1); // a primed "no button" stays, for callers' own handling of it
    EXPECT_EQ(Alerts::shown().size(), 4);
}

// showError records an "error" entry and leaves the primed 1 in place, so confirmDelete takes it
// as No and returns false.
TEST_F(ScriptedAlerts, ErrorIsRecordedAndConsumesNoAnswer) {
    Alerts::primeAnswer(1);
    Alerts::showError("The file could not be opened.", "It is not a store file.");
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().first().kind, "error");
    EXPECT_EQ(Alerts::shown().first().question.message, "The file could not be opened.");
    EXPECT_EQ(Alerts::shown().first().question.informative, "It is not a store file.");
    EXPECT_FALSE(confirmDelete("this game"));
}

// Paths and answers are primed separately: chooseFile takes the path and leaves the 0. The second
// chooseFile finds no path and gives "". confirmDelete then takes the 0, so there are three
// records.
TEST_F(ScriptedAlerts, FileChoicesUseTheirOwnPrimedPaths) {
    Alerts::primeFile("/tmp/schedule.txt");
    Alerts::primeAnswer(0);
    EXPECT_EQ(Alerts::chooseFile("Choose a schedule", {"txt"}), "/tmp/schedule.txt");
    EXPECT_EQ(Alerts::chooseFile("Choose a schedule", {"txt"}), "");
    EXPECT_TRUE(confirmDelete("this game"));
    ASSERT_EQ(Alerts::shown().size(), 3);
    EXPECT_EQ(Alerts::shown().first().kind, "file");
    EXPECT_EQ(Alerts::shown().first().question.message, "Choose a schedule");
    EXPECT_EQ(Alerts::shown().first().extensions, QStringList{"txt"});
}

// After clearScript, the record is empty and the primed 0 and path are gone, so confirmDelete
// falls back to No and chooseFile gives "".
TEST_F(ScriptedAlerts, ClearScriptForgetsPrimedAnswersAndWhatWasShown) {
    Alerts::primeAnswer(0);
    Alerts::primeFile("/tmp/a.txt");
    confirmDelete("this game");
    Alerts::primeAnswer(0);
    Alerts::clearScript();
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_FALSE(confirmDelete("this game"));
    EXPECT_EQ(Alerts::chooseFile("Choose", {"txt"}), "");
}

// The real dialogs: act on the modal dialog once the event loop shows it.
void whenModalShown(std::function<void(QWidget*)> act) {
    // The alert call blocks in its own event loop, so this timer is started first and polls every
    // 10 ms from inside that loop; if no modal ever appears it keeps polling.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Until the dialog is shown there is no active modal widget, so the tick does nothing and
        // polling goes on.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The timer is stopped before act runs, so a later tick cannot call act a second time
            // while the dialog closes.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

QStringList buttonTitlesInLayoutOrder(QMessageBox* box) {
    // Sorting by x gives the buttons' left-to-right order on screen, which is the order the titles
    // are checked in.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    QStringList titles;
    for (QAbstractButton* button : buttons)
        titles.append(button->text());
    return titles;
}

TEST(RealAlerts, MessageBoxKeepsButtonOrderAndAnswersWithTheClickedIndex) {
    // Relies on ScriptedAlerts::TearDown having turned scripting off.
    ASSERT_FALSE(Alerts::isScripted());
    QStringList titles;
    QString text;
    QString informative;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        titles = buttonTitlesInLayoutOrder(box);
        text = box->text();
        informative = box->informativeText();
        // The button is found by its title, so the click does not depend on the order of
        // buttons().
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "No")
                button->click();
        }
    });
    EXPECT_FALSE(confirmDelete("this season"));
    EXPECT_EQ(titles, yesNo);
    EXPECT_EQ(text, "Warning");
    EXPECT_EQ(informative, "Are you sure you want to delete this season?");
    // Real dialogs add nothing to the scripted record.
    EXPECT_TRUE(Alerts::shown().isEmpty());

    // A question with one button answers 0 when that button is clicked.
    whenModalShown([](QWidget* modal) { static_cast<QMessageBox*>(modal)->buttons().value(0)->click(); });
    EXPECT_EQ(Alerts::ask({"Warning", "Pick", {"Only"}}), 0);
}

// The style's picture of a message box icon, as a message box draws it.
QImage messageBoxPicture(QStyle::StandardPixmap icon) {
    // The size comes from the style's message box icon metric and the app's device pixel ratio, so
    // the picture can match the box's pixmap pixel for pixel.
    const int side = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    return QApplication::style()->standardIcon(icon).pixmap(QSize(side, side), qApp->devicePixelRatio()).toImage();
}

// The icon's picture, whether the alert looked it up as it showed or took it at the start.
TEST(RealAlerts, MessageBoxShowsTheQuestionsIcon) {
    const std::pair<Alerts::Icon, QStyle::StandardPixmap> cases[] = {
        {Alerts::Icon::Warning, QStyle::SP_MessageBoxWarning},
        {Alerts::Icon::Information, QStyle::SP_MessageBoxInformation}};
    for (const auto& [icon, shown] : cases) {
        QImage seen;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = box->iconPixmap().toImage();
            box->buttons().value(0)->click();
        });
        // The fourth field of the question selects the icon.
        Alerts::ask({"Done", "It worked.", {"OK"}, icon});
        EXPECT_FALSE(seen.isNull());
        EXPECT_EQ(seen, messageBoxPicture(shown));
    }
}

// An icon theme whose description cannot be read without the folder answering: a FIFO, which holds its
// reader until a writer comes. A watcher is that writer, and notes that someone read it.
class SilentIconTheme {
public:
    // The theme name and search paths are saved here and restored by the destructor.
    SilentIconTheme() : m_earlierName(QIcon::themeName()), m_earlierPaths(QIcon::themeSearchPaths()) {
        EXPECT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("silent")));
        m_description = QFile::encodeName(m_folder.filePath(QStringLiteral("silent/index.theme")));
        // Opening the FIFO for reading blocks until a writer opens it, so any read of the theme
        // description would hang without the watcher.
        EXPECT_EQ(::mkfifo(m_description.constData(), 0600), 0);
        // Polls every 2 ms; a nonblocking write-open of a FIFO fails while no reader has it open,
        // so success means a reader came.
        m_watcher = std::thread([this] {
            while (!m_stop) {
                // Opens only while a reader waits on it; the reader then reads an end of file.
                const int fd = ::open(m_description.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_read = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        // The theme is switched only once the FIFO and watcher exist, so any lookup it starts
        // already has a writer.
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setThemeName(QStringLiteral("silent"));
    }
    ~SilentIconTheme() {
        // The theme is restored while the watcher still runs, so any read this triggers is still
        // released.
        QIcon::setThemeName(m_earlierName);
        QIcon::setThemeSearchPaths(m_earlierPaths);
        m_stop = true;
        m_watcher.join();
    }
    // Copying is deleted because the watcher thread holds this object's address.
    SilentIconTheme(const SilentIconTheme&) = delete;
    SilentIconTheme& operator=(const SilentIconTheme&) = delete;
    bool wasRead() const { return m_read; }

private:
    // Declared first, so it is destroyed last, after the destructor has joined the watcher that
    // opens the FIFO inside it.
    QTemporaryDir m_folder;
    QByteArray m_description;
    QString m_earlierName;
    QStringList m_earlierPaths;
    // Both flags are atomic because the watcher thread and the test thread share them.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_read{false};
    std::thread m_watcher;
};

// The icons are taken at the start, while the folders answer: an alert shown once the icon theme's folder
// stopped answering (a quit's, its data home on a share gone silent) looks nothing up there, and shows.
TEST(RealAlerts, AnAlertShownOnceTheIconFoldersAreSilentReadsNoneOfThem) {
    // Icons are taken before the silent theme is installed, so they come from the theme in place
    // at that point.
    Alerts::takeIcons();
    const SilentIconTheme silent;
    // Both kinds of real alert are shown: a question and an error.
    for (const auto& show : std::initializer_list<std::function<void()>>{
             [] { Alerts::ask({"Could not save changes", "The folder did not answer.", {"OK"}}); },
             [] { Alerts::showError("The file could not be saved.", "The disk is full."); }}) {
        bool shown = false;
        QImage seen;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shown = true;
            seen = box->iconPixmap().toImage();
            box->buttons().value(0)->click();
        });
        show();
        // shown proves the dialog appeared rather than hanging on a theme lookup.
        EXPECT_TRUE(shown);
        EXPECT_FALSE(seen.isNull());
    }
    EXPECT_FALSE(silent.wasRead()) << "an alert looked its icon up in the silent folder";
}

// Whatever the user does short of clicking a button that changes something, a question of two or more
// buttons answers its last one; a question of one button is only dismissed.
struct NoAnswerCase {
    // Used both as the test's name and as the question's informative text.
    const char* name;
    QStringList buttons;
    const char* safeTitle; // the default and the escape button
    int safeAnswer;        // Return, Escape, closing, and no primed answer in a test
    int closedAnswer;      // closing the alert without any button (reject)
};

void PrintTo(const NoAnswerCase& c, std::ostream* out) {
    *out << c.name;
}

// The ways an alert is left without a click, each acting on the message box once shown.
const std::pair<const char*, std::function<void(QMessageBox*)>> leavingWithoutAClick[] = {
    {"Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
    {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Enter); }},
    {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
    {"Close", [](QMessageBox* box) { box->close(); }},
};

class NoAnswer : public testing::TestWithParam<NoAnswerCase> {};

// The first ask only reads which buttons are the default and the escape button, then clicks the
// first button. Each way of leaving must then give safeAnswer, and reject must give closedAnswer.
TEST_P(NoAnswer, RealBoxDefaultsAndEscapesToTheLastButton) {
    const NoAnswerCase& c = GetParam();
    QString defaultTitle;
    QString escapeTitle;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        defaultTitle = box->defaultButton() ? box->defaultButton()->text() : QString();
        escapeTitle = box->escapeButton() ? box->escapeButton()->text() : QString();
        box->buttons().value(0)->click();
    });
    Alerts::ask({"Warning", c.name, c.buttons});
    EXPECT_EQ(defaultTitle, c.safeTitle);
    EXPECT_EQ(escapeTitle, c.safeTitle);

    for (const auto& [way, leave] : leavingWithoutAClick) {
        // The init-capture copies the binding, since the lambda runs later from the timer.
        whenModalShown([leave = leave](QWidget* modal) { leave(static_cast<QMessageBox*>(modal)); });
        EXPECT_EQ(Alerts::ask({"Warning", c.name, c.buttons}), c.safeAnswer) << way;
    }
    whenModalShown([](QWidget* modal) { static_cast<QMessageBox*>(modal)->reject(); });
    EXPECT_EQ(Alerts::ask({"Warning", c.name, c.buttons}), c.closedAnswer) << "reject";
}

// answerThatChangesNothing gives -1 below two buttons and safeAnswer otherwise, and a scripted
// unprimed ask must give the same. Scripting is toggled here because this fixture does not derive
// from ScriptedAlerts.
TEST_P(NoAnswer, ScriptedUnprimedQuestionAndMissingPromptsGiveTheSameAnswer) {
    const NoAnswerCase& c = GetParam();
    const Alerts::Question question{"Warning", c.name, c.buttons};
    EXPECT_EQ(answerThatChangesNothing(question), c.buttons.size() < 2 ? -1 : c.safeAnswer);
    Alerts::setScripted(true);
    Alerts::clearScript();
    EXPECT_EQ(Alerts::ask(question), answerThatChangesNothing(question));
    Alerts::setScripted(false);
    Alerts::clearScript();
}

// For the one-button News case, Return, Enter, Escape and closing all give 0, but reject gives -1.
INSTANTIATE_TEST_SUITE_P(
    Buttons, NoAnswer,
    testing::Values(NoAnswerCase{"News", {"OK"}, "OK", 0, -1},
                    NoAnswerCase{"YesNo", {"Yes", "No"}, "No", 1, 1},
                    NoAnswerCase{"Quit", {"Quit anyway", "Cancel"}, "Cancel", 1, 1},
                    NoAnswerCase{"ThreeWays", {"Save", "Discard", "Cancel"}, "Cancel", 2, 2}),
    [](const testing::TestParamInfo<NoAnswerCase>& info) { return std::string(info.param.name); });

TEST(RealAlerts, ErrorBoxShowsDescriptionAndFailureReason) {
    QString text;
    QString informative;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        box->buttons().value(0)->click();
    });
    Alerts::showError("The file could not be saved.", "The disk is full.");
    EXPECT_EQ(text, "The file could not be saved.");
    EXPECT_EQ(informative, "The disk is full.");
}

TEST(RealAlerts, FileDialogOffersTheExtensionsAndGivesTheChosenPath) {
    // A real file is created so the dialog has an existing file to select.
    QTemporaryDir folder;
    const QString path = folder.filePath("schedule.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList filters;
    whenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(Alerts::chooseFile("Choose a schedule", {"txt"}), path);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters.first().contains("*.txt"));

    // Cancelling the dialog gives an empty path.
    whenModalShown([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(Alerts::chooseFile("Choose a schedule", {"txt"}), "");
}

} // namespace

// Only the palette's ButtonText colour changes: the title text and bold font stay, and a null
// button is accepted.
TEST(ButtonTitleColor, RecoloursOnlyTheTitle) {
    QPushButton button(QStringLiteral("Order"));
    QFont font = button.font();
    font.setBold(true);
    button.setFont(font);
    setButtonTitleColor(Qt::red, &button);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(button.text(), QStringLiteral("Order"));
    EXPECT_TRUE(button.font().bold());
    setButtonTitleColor(Qt::red, nullptr); // no button: nothing to do
}
