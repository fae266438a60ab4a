// What the user is told of a quit's save that went beside the store file for want of the folder's
// turn: another copy of Quorvantell is named only where its save held the turn for the whole wait.
#include "FileKind.h"
#include "FileReplacement.h"
#include "StoreFixture.h"
#include "SystemCalls.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What keeps the quit's save from the folder's turn.
struct MissedTurnCase {
    const char* name;
    bool heldByAnother; // another copy's save holds the folder's flock past the wait
    int openFailure;    // the folder cannot be opened for its turn
    int flockFailure;   // the folder's flock fails
};

class QuitBesideWords : public StoreFixture, public testing::WithParamInterface<MissedTurnCase> {
protected:
    void addSeason() {
        auto season = std::make_shared<Season>();
        season->ID = newRecordID();
        db.SaveSeasonCD(season);
    }
};

bool isAFolder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// The store file is left as it stands and the whole store goes beside it whatever kept the turn. Where
// another copy's save held it, the words say so; where the folder could not be opened or locked, they
// name the folder and the system's reason, and speak of no other copy.
TEST_P(QuitBesideWords, SpeakOfAnotherCopyOnlyWhereItsSaveHeldTheTurn) {
    const MissedTurnCase& c = GetParam();
    addSeason();
    ASSERT_TRUE(managedContext->save());
    addSeason();
    const QString folder = stack->applicationDocumentsDirectory();
    managedContext->setReplacementHooks({.folderDeadline = std::chrono::milliseconds(50)});
    const int another = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(another, 0);
    if (c.heldByAnother) {
        ASSERT_EQ(::flock(another, LOCK_EX), 0);
    }
    {
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        calls->openat = [&](int at, const char* name, int flags, mode_t mode) {
            // The held folder opened to be locked; a file without a name made in it is not.
            if (c.openFailure != 0 && at != AT_FDCWD && std::strcmp(name, ".") == 0 &&
                (flags & O_TMPFILE) != O_TMPFILE) {
                errno = c.openFailure;
                return -1;
            }
            return beneath.openat(at, name, flags, mode);
        };
        calls->flock = [&](int fd, int operation) {
            if (c.flockFailure != 0 && isAFolder(fd)) {
                errno = c.flockFailure;
                return -1;
            }
            return beneath.flock(fd, operation);
        };
        StoreError error;
        managedContext->save(&error, ManagedObjectContext::SaveMoment::Quitting);
    }
    ::close(another);

    const QStringList beside = QDir(folder).entryList({QStringLiteral("Quorvantell.storedata.saved-beside-*")});
    ASSERT_EQ(beside.size(), 1);
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Question& told = Alerts::shown()[0].question;
    const QString besideFile = QDir(folder).filePath(beside.front());
    if (c.heldByAnother) {
        EXPECT_EQ(told.message, QStringLiteral("Another copy of Quorvantell held the store's folder, so this copy's "
                                               "changes were saved beside the store file as it quit."));
        EXPECT_EQ(told.informative,
                  QStringLiteral("%1 was left as it stands (another copy of Quorvantell held the store's folder "
                                 "for 0 seconds while it saved). This copy's whole store, with your changes, was "
                                 "saved to %2.")
                      .arg(storePath(), besideFile));
        return;
    }
    const int failure = c.openFailure != 0 ? c.openFailure : c.flockFailure;
    EXPECT_EQ(told.message, QStringLiteral("The store's folder %1 could not be opened or locked for the save (%2), "
                                           "so this copy's changes were saved beside the store file as it quit.")
                                .arg(folder, systemErrorText(failure)));
    EXPECT_EQ(told.informative, QStringLiteral("%1 was left as it stands. This copy's whole store, with your "
                                               "changes, was saved to %2.")
                                    .arg(storePath(), besideFile));
    EXPECT_FALSE((told.message + told.informative).contains(QStringLiteral("copy of Quorvantell")));
}

INSTANTIATE_TEST_SUITE_P(
    Turns, QuitBesideWords,
    testing::Values(MissedTurnCase{"heldByAnotherCopysSave", true, 0, 0},
                    MissedTurnCase{"folderNotToBeOpened", false, EACCES, 0},
                    MissedTurnCase{"tooManyFilesOpen", false, EMFILE, 0},
                    MissedTurnCase{"failingFlock", false, 0, EIO}),
    [](const testing::TestParamInfo<MissedTurnCase>& info) { return std::string(info.param.name); });
