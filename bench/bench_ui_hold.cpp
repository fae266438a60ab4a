// How long the UI thread is held in the real program, offscreen, on a store of one full season and on
// one of four: the launch until the start page has loaded, each page's season choice and main action,
// and a save after one change; beside them, the memory the program holds at its peak after every page
// was visited and the store saved, over the store file's size. A hold is the longest of the
// synchronous call a user's action makes and the longest the event loop then stayed blocked while the
// page finished its work (see EventLoopProbe).

#include "AppDelegate.h"
#include "AppState.h"
#include "BenchMain.h"
#include "EventLoopProbe.h"
#include "FullSeasonStore.h"
#include "MainWindow.h"
#include "Page.h"
#include "ProcessMemory.h"
#include "ProgramWindowSession.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Generous: a page that has not finished by then is reported, not waited for.
const int kTimeoutMs = qEnvironmentVariableIsSet("QV_BENCH_TIMEOUT_MS")
                           ? qEnvironmentVariableIntValue("QV_BENCH_TIMEOUT_MS")
                           : 180000;

// Drives the program's window as a user does, by the object names of its controls, and keeps the
// longest hold of each action.
class WindowDriver {
public:
    WindowDriver(ProgramWindowSession& session, EventLoopProbe& probe) : m_session(session), m_probe(probe) {}

    // Failure to find or use a control: the first one met, empty while none.
    const QString& failure() const { return m_failure; }
    const std::map<std::string, double>& holds() const { return m_holds; }
    int timeouts() const { return m_timeouts; }
    double settledSeconds() const { return m_settledMs / 1000; }

    template <typename T> T* child(const char* name) {
        Page* page = m_session.page();
        T* found = page ? page->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (found == nullptr)
            fail(QStringLiteral("no control ") + QString::fromLatin1(name));
        return found;
    }
    // Without reporting a missing control: the end conditions ask freely.
    template <typename T> T* find(const char* name) const {
        Page* page = m_session.page();
        return page ? page->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    int rowsOf(const char* table) const {
        const QTableView* view = find<QTableView>(table);
        return view && view->model() ? view->model()->rowCount() : 0;
    }
    bool popupOffers(const char* popup) const {
        const QComboBox* box = find<QComboBox>(popup);
        return box && box->isEnabled() && box->count() > 1;
    }
    bool hidden(const char* name) const {
        const QWidget* widget = find<QWidget>(name);
        return widget == nullptr || widget->isHidden();
    }
    // Some table of the page shows rows (the standings build their tables as the season asks).
    bool showsAnyRows() const {
        const Page* page = m_session.page();
        if (page == nullptr)
            return false;
        for (const QTableView* table : page->findChildren<QTableView*>())
            if (table->isVisible() && table->model() && table->model()->rowCount() > 0)
                return true;
        return false;
    }
    QString textOf(const char* label) const {
        const QLabel* found = find<QLabel>(label);
        return found ? found->text() : QString();
    }

    void record(const std::string& action, const EventLoopProbe::Hold& hold) {
        double& longest = m_holds[action];
        longest = std::max(longest, hold.holdMs());
        m_settledMs += hold.settledMs;
        if (!hold.finished) {
            ++m_timeouts;
            std::fprintf(
                stderr,
                "%s did not finish within %d s (progress bar %s, status \"%s\", %d pool threads busy)\n",
                action.c_str(), kTimeoutMs / 1000, hidden("progressBar") ? "hidden" : "shown",
                qPrintable(textOf("statusMessageLabel")), QThreadPool::globalInstance()->activeThreadCount());
        }
    }
    void measure(const std::string& action, const std::function<void()>& call,
                 const std::function<bool()>& finished) {
        if (!m_failure.isEmpty())
            return;
        record(action, m_probe.measure(call, finished, kTimeoutMs));
    }
    // Work that leads up to an action, not itself measured.
    void prepare(const std::function<void()>& call, const std::function<bool()>& finished) {
        if (!m_failure.isEmpty())
            return;
        call();
        m_probe.waitUntilSettled(finished, kTimeoutMs);
    }

    // Clicks the menu's page button; the page has opened when it is shown with its seasons on offer.
    void open(const char* button) {
        QAbstractButton* found =
            qobject_cast<QAbstractButton*>(m_session.menuButton(QString::fromLatin1(button)));
        if (found == nullptr) {
            fail(QStringLiteral("no menu button ") + QString::fromLatin1(button));
            return;
        }
        const Page* before = m_session.page();
        measure(
            "open", [found] { found->click(); },
            [this, before] {
                const Page* shown = m_session.page();
                if (shown == nullptr || shown == before || !shown->isVisible())
                    return false;
                const QComboBox* seasons = find<QComboBox>("seasonPopup");
                return seasons == nullptr || seasons->count() > 1;
            });
    }

    // Chooses the popup's item from the keyboard, as a user does; an item already chosen is left
    // first (not measured), so that the choice does its work.
    void choose(const std::string& action, const char* popup, int index,
                const std::function<bool()>& finished) {
        prepare([] {},
                [this, popup, index] {
                    const QComboBox* box = find<QComboBox>(popup);
                    return box && box->isEnabled() && box->count() > index;
                });
        QComboBox* box = child<QComboBox>(popup);
        if (box == nullptr)
            return;
        if (!box->isEnabled() || box->count() <= index) {
            fail(QString::fromLatin1(popup) + QStringLiteral(" does not offer item ") +
                 QString::number(index));
            return;
        }
        if (box->currentIndex() == index)
            prepare([box, index] { moveTo(box, index == 0 ? 1 : 0); }, [] { return true; });
        measure(
            action, [box, index] { moveTo(box, index); }, finished);
    }

    void click(const std::string& action, const char* button, const std::function<bool()>& finished) {
        QAbstractButton* found = child<QAbstractButton>(button);
        if (found == nullptr)
            return;
        if (!found->isEnabled()) {
            fail(QString::fromLatin1(button) + QStringLiteral(" is off"));
            return;
        }
        measure(
            action, [found] { found->click(); }, finished);
    }

    void clickRow(const std::string& action, const char* table, int row,
                  const std::function<bool()>& finished) {
        QTableView* view = child<QTableView>(table);
        if (view == nullptr)
            return;
        if (view->model() == nullptr || row >= view->model()->rowCount()) {
            fail(QString::fromLatin1(table) + QStringLiteral(" has no row ") + QString::number(row));
            return;
        }
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        measure(
            action,
            [view, index] {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            },
            finished);
    }

    void type(const char* field, const QString& text) {
        QLineEdit* found = child<QLineEdit>(field);
        if (found == nullptr)
            return;
        prepare(
            [found, text] {
                found->setFocus();
                found->selectAll();
                QTest::keyClicks(found, text);
            },
            [] { return true; });
    }

    void fail(const QString& why) {
        if (m_failure.isEmpty())
            m_failure = why;
    }

private:
    static void moveTo(QComboBox* box, int index) {
        box->setFocus();
        for (int step = 0; step < box->count() && box->currentIndex() < index; ++step)
            QTest::keyClick(box, Qt::Key_Down);
        for (int step = 0; step < box->count() && box->currentIndex() > index; ++step)
            QTest::keyClick(box, Qt::Key_Up);
    }

    ProgramWindowSession& m_session;
    EventLoopProbe& m_probe;
    QString m_failure;
    std::map<std::string, double> m_holds;
    int m_timeouts = 0;
    double m_settledMs = 0;
};

using PageScript = void (*)(WindowDriver&);

// ---- what a user does on each page ----

void topFive(WindowDriver& d) {
    d.open("topFiveButton");
    d.choose("season", "seasonPopup", 1, [&d] {
        const QAbstractButton* go = d.find<QAbstractButton>("goButton");
        return go && go->isEnabled();
    });
    d.click("go", "goButton", [&d] {
        return d.hidden("progressBar") || d.textOf("statusMessageLabel") == QLatin1String("Complete");
    });
}

void leaderboard(WindowDriver& d) {
    d.open("leaderboardButton");
    // A first visit stores no style yet: without Players chosen the table stays empty.
    if (QAbstractButton* players = d.child<QAbstractButton>("playerButton"))
        d.prepare([players] { players->click(); }, [] { return true; });
    d.choose("season", "seasonPopup", 1,
             [&d] { return d.hidden("progressBar") && d.rowsOf("leadersTable") > 0; });
    // Update has work to do once the rows shown are no longer those asked for.
    if (QAbstractButton* pitchers = d.child<QAbstractButton>("pitcherButton"))
        d.prepare([pitchers] { pitchers->click(); }, [] { return true; });
    d.click("update", "updateButton", [&d] { return d.hidden("updateDot"); });
}

void standings(WindowDriver& d) {
    d.open("standingsButton");
    d.choose("season", "seasonPopup", 1, [&d] { return d.showsAnyRows(); });
}

void editGames(WindowDriver& d) {
    d.open("gameEditingButton");
    d.choose("season", "seasonPopup", 1, [&d] { return d.popupOffers("teamPopup"); });
    d.choose("team", "teamPopup", 1, [&d] { return d.popupOffers("playerPopup"); });
}

void dataScaling(WindowDriver& d) {
    d.open("dataScalingButton");
    d.choose("season", "seasonPopup", 1, [&d] { return d.popupOffers("teamPopup"); });
    d.choose("team", "teamPopup", 1, [&d] { return d.rowsOf("hitterTableView") > 0; });
    d.clickRow("player", "hitterTableView", 0, [&d] {
        const QAbstractButton* scale = d.find<QAbstractButton>("ScaleButton");
        return scale && scale->isEnabled();
    });
    d.type("scaleValueTextField", QStringLiteral("600"));
    d.click("scale", "ScaleButton", [&d] { return d.hidden("scaleItDot"); });
}

void boxScore(WindowDriver& d) {
    d.open("boxScoreButton");
    d.choose("season", "seasonPopup", 1, [&d] { return d.rowsOf("GamesTable") > 0; });
    d.clickRow("game", "GamesTable", d.rowsOf("GamesTable") / 2,
               [&d] { return !d.textOf("dateString").isEmpty(); });
}

void schedule(WindowDriver& d) {
    d.open("scheduleButton");
    d.choose("season", "seasonPopup", 1, [&d] { return d.rowsOf("ScheduleTable") > 0; });
}

void validation(WindowDriver& d) {
    d.open("validationButton");
    d.click("check_orphans", "checkForOrphansButton",
            [&d] { return !orphanSearchRunning && d.hidden("progressBar"); });
}

void seasons(WindowDriver& d) {
    d.open("seasonsButton");
    d.clickRow("season", "SeasonsTable", 0, [&d] {
        const QLineEdit* name = d.find<QLineEdit>("seasonNameField");
        return name && !name->text().isEmpty();
    });
}

void teams(WindowDriver& d) {
    d.open("teamsButton");
    d.choose("season", "seasonPopup", 1, [&d] { return d.popupOffers("teamPopup"); });
    d.choose("team", "teamPopup", 1, [&d] { return d.rowsOf("playerTable") > 0; });
}

const std::vector<PageScript> everyPage = {topFive,  leaderboard, standings,  editGames, dataScaling,
                                           boxScore, schedule,    validation, seasons,   teams};

// One value of one hitting line changed through the store, then File > Save.
void saveAfterOneChange(WindowDriver& d, ProgramWindowSession& session, const FullSeasonStore& store) {
    ManagedObjectContext* context = session.delegate()->managedObjectContext();
    const auto lines = context->fetch(FetchRequest(QStringLiteral("HittingGame"))
                                          .where(keyEquals(QStringLiteral("player_id"), store.busyPlayerID)));
    QAction* save = session.window()->findChild<QAction*>(QStringLiteral("SaveAction"));
    if (lines.empty() || save == nullptr) {
        d.fail(QStringLiteral("no line to change or no Save action"));
        return;
    }
    const ManagedObjectPtr& line = lines.front();
    line->setValue(QStringLiteral("so"),
                   QVariant::fromValue<qint64>(line->intValue(QStringLiteral("so")) ^ 1));
    d.measure(
        "save", [save] { save->trigger(); }, [context] { return !context->hasChanges(); });
}

// ---- the benchmarks ----

bool launched(benchmark::State& state, ProgramWindowSession& session, EventLoopProbe& probe) {
    if (!session.isReady()) {
        state.SkipWithError("the store could not be made or copied");
        return false;
    }
    const ProgramWindowSession::Launch launch = session.launch(probe, kTimeoutMs);
    if (!launch.hold.finished) {
        state.SkipWithError("the start page did not settle");
        return false;
    }
    return true;
}

void report(benchmark::State& state, const WindowDriver& driver) {
    for (const auto& [action, ms] : driver.holds())
        state.counters[action + "_hold_ms"] = ms;
    state.counters["timeouts"] = driver.timeouts();
    if (!driver.failure().isEmpty())
        state.SkipWithError(driver.failure().toStdString().c_str());
}

// From the delegate's construction until the start page is shown, its load done, the store ready
// and the event loop quiet.
void BM_LaunchHold(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    double hold = 0, call = 0, gap = 0, construct = 0, didFinish = 0, show = 0;
    bool readySeen = true;
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        if (!session.isReady()) {
            state.SkipWithError("the store could not be made or copied");
            break;
        }
        const ProgramWindowSession::Launch launch = session.launch(probe, kTimeoutMs);
        if (!launch.hold.finished) {
            state.SkipWithError("the start page did not settle");
            break;
        }
        state.SetIterationTime(launch.untilStartPageMs / 1000);
        hold = std::max(hold, launch.hold.holdMs());
        call = std::max(call, launch.hold.callMs);
        gap = std::max(gap, launch.hold.longestGapMs);
        construct = std::max(construct, launch.constructMs);
        show = std::max(show, launch.showMs);
        didFinish = std::max(didFinish, launch.didFinishLaunchingMs);
        readySeen = readySeen && launch.storeReadySeen;
    }
    state.counters["launch_hold_ms"] = hold;
    state.counters["longest_call_ms"] = call;
    state.counters["longest_gap_ms"] = gap;
    state.counters["construct_ms"] = construct;
    state.counters["show_ms"] = show;
    state.counters["did_finish_launching_ms"] = didFinish;
    state.counters["store_ready_seen"] = readySeen ? 1 : 0;
    state.counters["store_MB"] = store.fileMegabytes();
}
BENCHMARK(BM_LaunchHold)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// Once on the full season, once on four; a window launched per run is enough to tell.
void onEachStore(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1)
        ->Arg(4)
        ->ArgName("seasons")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
}

// One page: opened from the menu, then its season choice and its main action, each in a window
// launched for the benchmark (a page shows a season only once per visit).
void BM_PageHold(benchmark::State& state, PageScript script) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        if (!launched(state, session, probe))
            return;
        WindowDriver driver(session, probe);
        script(driver);
        state.SetIterationTime(driver.settledSeconds());
        report(state, driver);
    }
}
BENCHMARK_CAPTURE(BM_PageHold, TopFive, topFive)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Leaderboard, leaderboard)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Standings, standings)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, EditGames, editGames)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, DataScaling, dataScaling)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, BoxScore, boxScore)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Schedule, schedule)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Validation, validation)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Seasons, seasons)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Teams, teams)->Apply(onEachStore);

// File > Save after one value changed.
void BM_SaveHold(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        if (!launched(state, session, probe))
            return;
        WindowDriver driver(session, probe);
        saveAfterOneChange(driver, session, store);
        state.SetIterationTime(driver.settledSeconds());
        report(state, driver);
    }
    state.counters["store_MB"] = store.fileMegabytes();
}
BENCHMARK(BM_SaveHold)->Apply(onEachStore);

// Every page visited as above and a save, on the full season: the peak resident memory the program
// added over the store file's size.
void BM_PeakMemoryEveryPage(benchmark::State& state) {
    const FullSeasonStore& store = sharedFullSeasonStore();
    const double fileBytes = store.fileMegabytes() * 1e6;
    double peakOverFile = 0;
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        resetPeakMemory();
        const qint64 before = statusKilobytes("VmRSS:");
        if (!launched(state, session, probe))
            return;
        WindowDriver driver(session, probe);
        for (PageScript script : everyPage)
            script(driver);
        saveAfterOneChange(driver, session, store);
        state.SetIterationTime(driver.settledSeconds());
        peakOverFile = std::max(peakOverFile, double(statusKilobytes("VmHWM:") - before) * 1024 / fileBytes);
        state.counters["timeouts"] = driver.timeouts();
        if (!driver.failure().isEmpty())
            state.SkipWithError(driver.failure().toStdString().c_str());
    }
    state.counters["peak_RSS_over_file"] = peakOverFile;
    state.counters["store_MB"] = store.fileMegabytes();
}
BENCHMARK(BM_PeakMemoryEveryPage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
