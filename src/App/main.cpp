#include "Alerts.h"
#include "AppDelegate.h"
#include "MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Wembrit-Software"));
    QApplication::setApplicationName(QStringLiteral("Quorvantell"));
    QApplication::setQuitOnLastWindowClosed(true);

    Alerts::installAsUserPrompts();
    AppDelegate delegate;
    MainWindow window(delegate);
    Alerts::setDialogParent(&window);
    window.show();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
