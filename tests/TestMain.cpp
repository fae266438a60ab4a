#include "Alerts.h"
#include "StartedProcesses.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

// Every test program runs with a QApplication on the offscreen platform and with data, state and
// settings folders of its own, so no test touches the user's real store or preferences.
int main(int argc, char** argv) {
    // A process the tests started to name (StartedProcesses.h): it runs no test.
    if (argc == 2 && std::string(argv[1]) == WaitUntilKilledArgument)
        for (;;)
            ::pause();
    if (argc == 2 && std::string(argv[1]) == EndAtOnceArgument)
        return 0;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    // The home folder's rescue folder too, which every store's plan holds.
    qputenv("HOME", (home.path() + "/home").toUtf8());
    // And the machine's own rescue folder (below /var/tmp) of any program a test starts and gives no
    // folder of the test's own.
    QDir().mkpath(home.path() + "/var-tmp");
    qputenv("QUORVANTELL_MACHINE_RESCUE_BASE", (home.path() + "/var-tmp").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(false);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Wembrit-Software");
    QApplication::setApplicationName("Quorvantell");
    // The layers below the pages ask and report through the same scripted alerts as the pages.
    Alerts::installAsUserPrompts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
