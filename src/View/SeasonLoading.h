#pragma once

#include "BackgroundRun.h"
#include "SeasonLoad.h"
#include "TakenRecords.h"

#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

// A page's load of a season (or of a team of it) on a worker. take() runs on the main thread and takes
// what the records are built from; build() makes the records on a worker; install() puts them into the
// page's lists on the main thread. Records built from rows the store changed meanwhile would not be the
// rows' values any more: the load then starts again instead of installing them. While a load runs, its
// progress text is shown, the controls that act on the lists it replaces are off, and the focus stays on
// the popup whose choice started it rather than passing along the tab order to a button. A newer start
// supersedes a load still running; cancel() drops it.
class SeasonLoading {
public:
    struct Controls {
        QWidget* page = nullptr;
        QLabel* label = nullptr;          // the progress text, shown while a load runs
        std::vector<QWidget*> locked;     // off while a load runs, on again when it ends
        std::function<void()> beforeTake; // at every start, before the rows are taken (again)
        std::function<void()> afterEnd;   // when a load ends, installed or dropped
    };
    // One kind of load the page starts.
    struct Kind {
        QString text;
        QWidget* chosenFrom = nullptr;           // the popup whose choice starts the load: it keeps the focus
        std::vector<QWidget*> offUntilInstalled; // off while loading, on again only by the install
    };

    explicit SeasonLoading(Controls controls);
    // A load still running delivers nothing.
    ~SeasonLoading();

    template <class Take, class Build, class Install>
    void start(Kind kind, Take take, Build build, Install install);
    // Drops a load still running and gives the controls back.
    void cancel();
    bool isRunning() const { return m_run->isRunning(); }

private:
    template <class Taken, class Loaded> struct Load {
        Kind kind;
        std::function<Taken()> take;
        std::function<Loaded(const Taken&, const BackgroundRun::Progress&)> build;
        std::function<void(Loaded)> install;
    };
    // What a step gives, with the store's state when the rows were taken.
    template <class T> struct AtMoment {
        TakenMoment moment;
        T value;
    };

    template <class Taken, class Loaded> void run(std::shared_ptr<const Load<Taken, Loaded>> load);
    void begin(const Kind& kind);
    void end();

    Controls m_controls;
    std::unique_ptr<BackgroundRun> m_run;
};

template <class Take, class Build, class Install>
void SeasonLoading::start(Kind kind, Take take, Build build, Install install) {
    using Taken = std::decay_t<std::invoke_result_t<Take>>;
    using Loaded = std::decay_t<std::invoke_result_t<Build, const Taken&, const BackgroundRun::Progress&>>;
    run(std::make_shared<const Load<Taken, Loaded>>(
        Load<Taken, Loaded>{std::move(kind), std::move(take), std::move(build), std::move(install)}));
}

template <class Taken, class Loaded>
void SeasonLoading::run(std::shared_ptr<const Load<Taken, Loaded>> load) {
    begin(load->kind);
    m_run->start(
        [load] {
            const TakenMoment moment = TakenMoment::now();
            return AtMoment<Taken>{moment, load->take()};
        },
        [load](const AtMoment<Taken>& taken, const BackgroundRun::Progress& progress) {
            return AtMoment<Loaded>{taken.moment, load->build(taken.value, progress)};
        },
        [this, load](AtMoment<Loaded> loaded) {
            if (loaded.moment != TakenMoment::now()) {
                run(load);
                return;
            }
            end();
            load->install(std::move(loaded.value));
        });
}
