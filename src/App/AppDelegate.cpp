#include "AppDelegate.h"

#include "Alerts.h"
#include "LaunchUpgrades.h"

#include <QCoreApplication>

AppDelegate::AppDelegate() {
    StoreOwner::setShared(this);
}

AppDelegate::~AppDelegate() {
    if (StoreOwner::shared() == this)
        StoreOwner::setShared(nullptr);
}

ManagedObjectContext* AppDelegate::managedObjectContext() {
    return m_stack.managedObjectContext();
}

void AppDelegate::applicationDidFinishLaunching() {
    runStartupUpgrades(myDatabase);
}

// Widgets commit their edits as they go, so there is never an edit left to commit here.
void AppDelegate::saveAction() {
    ManagedObjectContext* context = managedObjectContext();
    context->waitForSaves();
    if (!context->hasChanges())
        return;
    StoreError error;
    if (!context->save(&error))
        Alerts::showError(error.description,
                          error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString());
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    ManagedObjectContext* context = managedObjectContext();
    // A save still being written may yet fail and leave changes to save or lose.
    context->waitForSaves();
    if (!context->hasChanges())
        return TerminateNow;
    StoreError error;
    if (context->save(&error))
        return TerminateNow;
    Alerts::showError(error.description,
                      error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString());
    const int answer = Alerts::ask(
        {QCoreApplication::translate("AppDelegate", "Could not save changes while quitting. Quit anyway?",
                                     "Quit without saves error question message"),
         QCoreApplication::translate(
             "AppDelegate", "Quitting now will lose any changes you have made since the last successful save",
             "Quit without saves error question info"),
         {QCoreApplication::translate("AppDelegate", "Quit anyway", "Quit anyway button title"),
          QCoreApplication::translate("AppDelegate", "Cancel", "Cancel button title")}});
    return answer == 0 ? TerminateNow : TerminateCancel;
}
