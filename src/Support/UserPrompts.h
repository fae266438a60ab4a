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
    QStringList buttons;                       // button titles; with two or more, the last changes nothing
    QuestionIcon icon = QuestionIcon::Warning; // the alert's icon
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // The 0-based index of the button that answered. In a question of two or more buttons every caller
    // lists the answer that changes nothing last ("No", "Cancel"), and that is the answer of the default
    // button (Return), of Escape, of closing the alert and of no answer at all (answerThatChangesNothing).
    // A question of one button (news, an error) answers 0 or -1. Callers act only on the index of a
    // button that changes something and take anything else, -1 included, like the last button.
    virtual int ask(const UserQuestion& question) = 0;
    // An error report: the description, then the failure reason when present.
    virtual void showError(const QString& description, const QString& failureReason) = 0;

    // The installed implementation (not owned), or null to remove it.
    static void install(UserPrompts* prompts);
    static UserPrompts* installed();
};

// What a question answers when the user gives no answer of their own: the last button of a question
// of two or more buttons, -1 for a question of one button or none.
int answerThatChangesNothing(const UserQuestion& question);

// Through the installed implementation. With none installed a question answers as if the user gave no
// answer (answerThatChangesNothing) and an error only goes to the log, so a program without a user
// interface never blocks on a question and never takes a step nobody agreed to.
int askUser(const UserQuestion& question);
// The same from any thread: a worker's question is asked on the window's thread, the worker waiting for
// the answer.
int askUserFromAnyThread(const UserQuestion& question);
void reportError(const QString& description, const QString& failureReason = QString());
