#pragma once

#include <QString>
#include <QStringList>

// How the layers below the pages reach the user: a question with buttons, or an error report. They
// never open a dialog themselves; the application installs the one implementation that does (the
// alerts of the GUI side), and tests install a scripted one. Main thread only.

// A question or a warning carries the warning icon; news that something succeeded, the information icon.
enum class QuestionIcon { Warning, Information };

struct UserQuestion {
    QString message;                           // the alert's message text ("Warning")
    QString informative;                       // its informative text
    QStringList buttons;                       // button titles, first is the default
    QuestionIcon icon = QuestionIcon::Warning; // the alert's icon
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // The 0-based index of the button that answered, -1 when none did.
    virtual int ask(const UserQuestion& question) = 0;
    // An error report: the description, then the failure reason when present.
    virtual void showError(const QString& description, const QString& failureReason) = 0;

    // The installed implementation (not owned), or null to remove it.
    static void install(UserPrompts* prompts);
    static UserPrompts* installed();
};

// Through the installed implementation. With none installed a question answers -1 and an error only
// goes to the log, so a program without a user interface never blocks on a question.
int askUser(const UserQuestion& question);
void reportError(const QString& description, const QString& failureReason = QString());
