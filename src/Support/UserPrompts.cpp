/*
 * Routes questions and error reports to whichever UserPrompts implementation is installed. The
 * pointer lives in a function-local static, so every call sees the latest install(). With nothing
 * installed, a question gets its no-change answer and an error goes to the log.
 * askUserFromAnyThread moves a worker's question onto the application's thread and waits for the
 * answer.
 */
#include "UserPrompts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

namespace {

UserPrompts*& installedPrompts() {
    static UserPrompts* prompts = nullptr;
    return prompts;
}

} // namespace

void UserPrompts::install(UserPrompts* prompts) {
    installedPrompts() = prompts;
}

UserPrompts* UserPrompts::installed() {
    return installedPrompts();
}

int answerThatChangesNothing(const UserQuestion& question) {
    // Example: buttons {"Store anyway", "Go back"} give 1; a lone "OK" gives -1, and so does an
    // empty list.
    return question.buttons.size() >= 2 ? static_cast<int>(question.buttons.size() - 1) : -1;
}

int askUser(const UserQuestion& question) {
    UserPrompts* prompts = installedPrompts();
    return prompts == nullptr ? answerThatChangesNothing(question) : prompts->ask(question);
}

int askUserFromAnyThread(const UserQuestion& question) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread())
        return askUser(question);
    // Preset to the no-change answer; the lambda overwrites it on the application's thread, and
    // the blocking call returns only after that lambda has run.
    int answer = answerThatChangesNothing(question);
    // Blocks this thread, never the window's: a quit meanwhile leaves it waiting, the process ending.
    QMetaObject::invokeMethod(
        application, [&] { answer = askUser(question); }, Qt::BlockingQueuedConnection);
    return answer;
}

void reportError(const QString& description, const QString& failureReason) {
    if (UserPrompts* prompts = installedPrompts()) {
        prompts->showError(description, failureReason);
        return;
    }
    qWarning("%s %s", qUtf8Printable(description), qUtf8Printable(failureReason));
}
