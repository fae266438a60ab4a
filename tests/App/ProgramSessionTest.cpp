// A logout through a session manager: the program, under an X server of the test's own, registers with a
// session manager of the tests' own (tests/App/session), which then asks it to save as a logout does.
#include "ProgramRun.h"

namespace {

constexpr int Players = 40;

struct LogoutCase {
    const char* name;
    const char* interactStyle; // XSMP's: None, Errors or Any
};

class ProgramSession : public ProgramRun, public testing::WithParamInterface<LogoutCase> {
protected:
    // The session manager started, and where its clients reach it; false, with the reason, where it
    // cannot run here.
    bool startSessionManager(std::string* reason) {
        manager.start(QStringLiteral(QV_SESSION_MANAGER_PATH), {});
        if (!manager.waitForStarted()) {
            *reason = "the tests' session manager cannot start: " + manager.errorString().toStdString();
            return false;
        }
        if (!waitForOutput(&manager, QProcess::StandardOutput, "\n", &told)) {
            *reason = "the tests' session manager said nothing: " + manager.readAllStandardError().toStdString();
            return false;
        }
        address = QString::fromLatin1(told.left(told.indexOf('\n')).mid(int(sizeof "SESSION_MANAGER")));
        return true;
    }
    ~ProgramSession() override {
        manager.kill();
        manager.waitForFinished();
    }

    QProcess manager;
    QByteArray told;
    QString address;
};

} // namespace

// The session's save request of a logout (Shutdown), with each interaction style: the store is saved as a
// quit saves it, the session manager is never asked for interaction where nothing is asked (Qt's request
// waits for the grant inside the session manager's connection), its connection stays whole, and the
// program ends with status 0 when the session ends.
TEST_P(ProgramSession, ALogoutSavesAndEndsAskingNothing) {
    DisplayServer xvfb;
    std::string reason;
    if (!onAnXServerOfItsOwn(xvfb, &reason))
        GTEST_SKIP() << reason;
    ASSERT_TRUE(startSessionManager(&reason)) << reason;
    shimSettings.insert(QStringLiteral("SESSION_MANAGER"), address);
    writeStore(inactivePlayersStore(Players));
    QProcess* program = start();
    QByteArray errors;
    ASSERT_TRUE(waitUntilLaunched(program, &errors)) << errors.toStdString();
    ASSERT_TRUE(waitForOutput(&manager, QProcess::StandardOutput, "registered", &told)) << told.toStdString();

    manager.write(QByteArray("save ") + GetParam().interactStyle + '\n');
    ASSERT_TRUE(manager.waitForBytesWritten());
    ASSERT_TRUE(hasEnded(program));
    errors += program->readAllStandardError();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
    ASSERT_TRUE(waitForOutput(&manager, QProcess::StandardOutput, "closed", &told)) << told.toStdString();
    EXPECT_TRUE(told.contains("save-done 1")) << told.toStdString();
    EXPECT_FALSE(told.contains("interact-request")) << told.toStdString();
    EXPECT_FALSE(told.contains("broken")) << told.toStdString();
    EXPECT_FALSE(errors.contains("ICE")) << errors.toStdString();
    expectWholeUpgradedStore(readFile(storePath()), Players, PlayerSeasons::Named);
}

INSTANTIATE_TEST_SUITE_P(Logouts, ProgramSession,
                         testing::Values(LogoutCase{"interactNone", "None"}, LogoutCase{"interactErrors", "Errors"},
                                         LogoutCase{"interactAny", "Any"}),
                         [](const testing::TestParamInfo<LogoutCase>& info) { return std::string(info.param.name); });
