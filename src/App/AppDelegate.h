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

    // From now on nobody is asked anything (the program was told to end by a signal): errors go
    // to standard error, a question gets its Escape answer, and a quit whose save fails ends the
    // program anyway, keeping the old file, with exitStatus() 1.
    void quitWithoutQuestions();
    int exitStatus() const { return m_exitStatus; }

    // The delegate's own data-access object, used by the launch-time upgrades.
    myCoreData myDatabase;

private:
    TerminateReply answerFailedQuitSave(const StoreError& error, const QString& storePath);

    StoreStack m_stack;
    bool m_asksQuestions = true;
    int m_exitStatus = 0;
};

// What a user is told of a failed save below its description: the reason, then the file.
QString saveFailureDetails(const StoreError& error);
