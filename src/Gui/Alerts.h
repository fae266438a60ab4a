#pragma once

#include "UserPrompts.h"

#include <QString>
#include <QStringList>

class QWidget;

// The one seam through which the program asks the user anything: message boxes, error alerts and
// file choices. Tests switch on scripted mode and prime the next answers; in scripted mode every
// question is recorded, and an unprimed one answers as a user who gives no answer of their own
// (answerThatChangesNothing: the last button of two or more, -1 for one button) or chooses no file.
namespace Alerts {

using Question = UserQuestion;
using Icon = QuestionIcon;

// Runs a modal alert; the 0-based index of the button that answered. In a question of two or more
// buttons the last one is the answer that changes nothing ("No", "Cancel"): it is the default button
// (Return), the escape button, and the answer when the alert closes without a click. A question of one
// button answers 0, or -1 when closed without it. Callers take -1 like the last button.
int ask(const Question& question);

// The platform's standard error alert: the description, then the failure reason when present.
void showError(const QString& description, const QString& failureReason = QString());

// An open-file dialog for one file with one of the extensions ("txt"); empty when cancelled.
QString chooseFile(const QString& title, const QStringList& extensions);

// Makes these alerts the way the layers below the pages ask and report (UserPrompts), so their
// questions and errors are shown and scripted exactly as the pages' own.
void installAsUserPrompts();

// Takes the alerts' icons now, while the folders they come from answer: an alert shown later (a quit's,
// its data home gone silent) looks up no icon theme. Called once at the start; until then each alert
// looks its icon up as it shows.
void takeIcons();

// Parent widget for the dialogs (the main window); may be null.
void setDialogParent(QWidget* parent);

// ---- test seam ----
void setScripted(bool scripted);
bool isScripted();
void primeAnswer(int buttonIndex);   // the next question gets this button (any index, -1 included)
void primeFile(const QString& path); // the next file choice gets this path
struct Shown {
    QString kind;           // "ask", "error" or "file"
    Question question;      // for "file": message is the dialog title
    QStringList extensions; // for "file": the extensions offered
};
const QList<Shown>& shown(); // what was asked since the last clear
void clearScript();          // forgets primed answers and what was shown

} // namespace Alerts

// "Warning" / "Are you sure you want to delete " + what + "?" with "Yes" and "No"; true for "Yes".
bool confirmDelete(const QString& what);
// "Warning" / "Copy teams, divisions, and leagues from " + from + " to the new season called " + to + "?"
bool confirmCopySeason(const QString& from, const QString& to);
