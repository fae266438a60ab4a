// The program a test starts keeps its machine rescue folder (below /var/tmp where the user runs it) in the
// test's own folder: whatever the user's real one holds, a test neither reads it nor leaves a file there.
#include "ProgramRun.h"
#include "RescueNames.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <unistd.h>

namespace {

constexpr int Players = 20;

class ProgramMachineFolder : public ProgramRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        // The home folder's rescue folder stays under the root too.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home")));
        shimSettings.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("real-var-tmp")));
        const std::string refusal = unshareRefusal(inAMountOfItsOwn() << QStringLiteral("true"));
        if (!refusal.empty())
            GTEST_SKIP() << "this machine allows no mount namespace here: " << refusal;
    }

    // Stands for the user's /var/tmp, mounted over it for the program alone.
    QString realVarTmp() const { return root.filePath(QStringLiteral("real-var-tmp")); }
    static QString machineFolderName() {
        return QStringLiteral("Wembrit-Software.Quorvantell-%1").arg(::geteuid());
    }

    // unshare's arguments that run the command following them with realVarTmp() at /var/tmp, as this
    // account (a user namespace mounts it, a nested one gives the account back).
    QStringList inAMountOfItsOwn() const {
        return {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("sh"),
                QStringLiteral("-c"),
                QStringLiteral("mount --bind '%1' /var/tmp && exec unshare --map-user=%2 --map-group=%3 \"$0\"")
                    .arg(realVarTmp())
                    .arg(::geteuid())
                    .arg(::getegid())};
    }

    // The files of a folder, hidden ones too, each with its bytes.
    static std::map<QString, QByteArray> filesIn(const QString& folder) {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                           QDir::System))
            files[name] = readFile(QDir(folder).filePath(name));
        return files;
    }
};

} // namespace

// The user's own machine folder holds this store's recovery file, a rescue of this store and one of
// another store: a program started by a test, given a machine folder of the test's own, never names,
// offers, renames or removes them, and leaves nothing beside them, though the /var/tmp it sees is theirs.
TEST_F(ProgramMachineFolder, AProgramATestStartsNeverMeetsTheUsersOwnMachineFolder) {
    const QByteArray store = inactivePlayersStore(Players);
    writeStore(store);
    QByteArray anotherStore = store;
    anotherStore.replace("00000000ABCD</UUID>", "00000000DCBA</UUID>");
    const QString planted = realVarTmp() + QLatin1Char('/') + machineFolderName();
    ASSERT_TRUE(QDir().mkpath(planted));
    QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString recoveryName = QFile::decodeName(rescue_names::recoveryNameOf(
        {{}, QFileInfo(storePath()).fileName(), storePath()}));
    for (const auto& [name, bytes] : {std::pair{recoveryName, store},
                                      {QStringLiteral("Quorvantell.storedata.rescued-2026-01-02-030405"), store},
                                      {QStringLiteral("Quorvantell.storedata.rescued-2026-01-02-030406"),
                                       anotherStore}}) {
        QFile file(QDir(planted).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const auto plantedFiles = filesIn(planted);

    QProcess* program = startThrough(QStringLiteral("unshare"), inAMountOfItsOwn());
    QByteArray errors;
    // Launched, or it named a file of that folder (and may be asking about it).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            program->setReadChannel(QProcess::StandardError);
            errors += program->readAll();
            return readFile(settingsPath()).contains("AddActive") || errors.contains(machineFolderName().toUtf8()) ||
                   program->state() == QProcess::NotRunning;
        },
        LongWait));
    ASSERT_EQ(program->state(), QProcess::Running) << errors.toStdString();
    endWith(program, SIGTERM);
    errors += program->readAllStandardError();
    EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(machineFolderName().toUtf8())) << errors.toStdString();
    EXPECT_FALSE(errors.contains("/var/tmp")) << errors.toStdString();
    EXPECT_TRUE(filesIn(planted) == plantedFiles) << "the user's machine folder changed";
    EXPECT_EQ(QDir(realVarTmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{machineFolderName()});
    expectWholeUpgradedStore(readFile(storePath()), Players, PlayerSeasons::Named);
}
