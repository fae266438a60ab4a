#include "UserPrompts.h"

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

int askUser(const UserQuestion& question) {
    UserPrompts* prompts = installedPrompts();
    return prompts == nullptr ? -1 : prompts->ask(question);
}

void reportError(const QString& description, const QString& failureReason) {
    if (UserPrompts* prompts = installedPrompts()) {
        prompts->showError(description, failureReason);
        return;
    }
    qWarning("%s %s", qUtf8Printable(description), qUtf8Printable(failureReason));
}
