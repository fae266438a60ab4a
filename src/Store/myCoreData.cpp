#include "myCoreData.h"

#include "ConsoleLine.h"
#include "StoreOwner.h"
#include "UserPrompts.h"

#include <cmath>

StoreOwner* appDelegate = nullptr;
ManagedObjectContext* managedContext = nullptr;
myCoreData globalDatabase;

namespace {
// A failed save is told to the user once; the next successful save re-arms the alert.
bool saveFailureShown = false;
} // namespace

myCoreData::myCoreData() : start_time(Clock::now()), stop_time(start_time) {}

void myCoreData::PrintElapsedTime(const QString& label) {
    const double nanoseconds = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(stop_time - start_time).count());
    const double seconds = nanoseconds / 1e9;
    const double rounded = std::round(seconds * 1000.0) / 1000.0;
    if (rounded > 0.5)
        printConsoleLine(
            {label, QStringLiteral(":  "), shortestDoubleText(rounded), QStringLiteral(" seconds")});
}

// Indexed once, on every processor, rather than by the first page that fetches by each key while the
// user waits: a full store has hundreds of thousands of lines.
void prepareLookupIndexes(ManagedObjectContext& context) {
    context.prepareIndexes({QStringLiteral("season_id"), QStringLiteral("team_id"),
                            QStringLiteral("player_id"), QStringLiteral("game_id"),
                            QStringLiteral("boxscore_id")});
}

void myCoreData::SetupMyDatabase() {
    startTiming();
    if (appDelegate == nullptr)
        appDelegate = StoreOwner::shared();
    if (managedContext == nullptr && appDelegate != nullptr) {
        managedContext = appDelegate->managedObjectContext();
        // The program's own launch has built them on the worker that read the store: then this costs
        // nothing.
        if (managedContext != nullptr)
            prepareLookupIndexes(*managedContext);
    }
    if (loadedSeasons.empty() && managedContext != nullptr)
        globalDatabase.RetrieveSeasonsCD();
    stopTiming(QStringLiteral("SetupMyDatabase"));
}

void reportSaveFailure(const StoreError& error) {
    // The reason and the file, so that a full disk or a lost folder can be put right.
    QStringList details{
        error.description +
        QStringLiteral(" This copy keeps them, and its next save that succeeds writes them.")};
    for (const QString& detail : {error.reasonText(), error.filePath()})
        if (!detail.isEmpty())
            details << detail;
    reportError(QStringLiteral("Could not save your changes."), details.join(QLatin1Char('\n')));
}

namespace {

void reportSaveOutcome(const StoreError& error) {
    if (!error.isSet()) {
        saveFailureShown = false;
        return;
    }
    printConsoleLine({QStringLiteral("Could not save ") + errorText(error)});
    if (!saveFailureShown) {
        saveFailureShown = true;
        reportSaveFailure(error);
    }
}

} // namespace

// The store is written on its own thread: this holds the caller only while it takes what to
// write. The outcome is told here later, on this thread.
void myCoreData::SaveMyDatabase() {
    startTiming();
    if (managedContext != nullptr) {
        StoreError error;
        if (!managedContext->saveInBackground(reportSaveOutcome, &error))
            reportSaveOutcome(error);
    }
    stopTiming(QStringLiteral("SaveMyDatabase"));
}
