#include "Alerts.h"
#include "AppDelegate.h"
#include "MainWindow.h"
#include "QuitSignals.h"
#include "RunningCopyChannel.h"
#include "StoreLock.h"
#include "StoreStack.h"

#include <QApplication>
#include <iostream>

namespace {

// A second copy would save its whole store over the first one's: it shows the running copy
// instead, and leaves without touching the store or the settings.
int stepAsideFor(const StoreLock& lock, const QString& storeFolder) {
    RunningCopyChannel(storeFolder).askToShow();
    std::cerr << "The store " << (storeFolder + QLatin1Char('/') + StoreStack::storeFileName()).toStdString()
              << " is in use by another running copy of Quorvantell (process " << lock.holderPid() << ")."
              << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Wembrit-Software"));
    QApplication::setApplicationName(QStringLiteral("Quorvantell"));
    QApplication::setQuitOnLastWindowClosed(true);

    // From the first moment the store may be in use, a signal ends the program the orderly way.
    QuitSignals quitSignals;
    // Before anything reads or writes the store or the settings.
    const QString storeFolder = StoreStack::storeFolder();
    StoreLock lock(storeFolder);
    if (lock.take() == StoreLock::Outcome::HeldByAnother)
        return stepAsideFor(lock, storeFolder);

    Alerts::installAsUserPrompts();
    AppDelegate delegate;
    MainWindow window(delegate);
    Alerts::setDialogParent(&window);
    RunningCopyChannel channel(storeFolder);
    QObject::connect(&channel, &RunningCopyChannel::showRequested, &window, &MainWindow::bringToFront);
    channel.listen();
    QObject::connect(&quitSignals, &QuitSignals::closing, &delegate, &AppDelegate::quitWithoutQuestions);
    quitSignals.setWindow(&window);
    window.show();
    delegate.applicationDidFinishLaunching();
    const int status = QApplication::exec();
    return status != 0 ? status : delegate.exitStatus();
}
