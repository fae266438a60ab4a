#pragma once

#include "StoreOwner.h"
#include "StoreStack.h"
#include "myCoreData.h"

#include <QObject>

// Owns the store stack for the life of the process, runs the launch-time upgrades, saves on
// request and decides at quit time whether pending changes can be saved.
class AppDelegate : public QObject, public StoreOwner {
    Q_OBJECT
public:
    enum TerminateReply { TerminateNow, TerminateCancel };

    AppDelegate();
    ~AppDelegate() override;

    ManagedObjectContext* managedObjectContext() override;
    StoreStack& storeStack() { return m_stack; }

    void applicationDidFinishLaunching();
    void applicationWillTerminate() {}
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    void saveAction();
    TerminateReply applicationShouldTerminate();

    // The delegate's own data-access object, used by the launch-time upgrades.
    myCoreData myDatabase;

private:
    StoreStack m_stack;
};
