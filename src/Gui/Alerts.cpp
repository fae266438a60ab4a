/*
 * Routes every alert, error and file choice either to a modal Qt dialog or, in scripted mode, to a
 * record of what was asked, with answers taken from primed queues. The shared Script state is one
 * function-local static that ask, showError and chooseFile read on each call, while setScripted,
 * the prime functions and clearScript fill and empty it. The dialog parent and the pre-drawn icons
 * are process-wide statics too, set by setDialogParent and takeIcons before alerts run.
 * AlertPrompts forwards the UserPrompts interface to these same functions, so lower layers are
 * shown and scripted alike.
 */
#include "Alerts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QStyle>
#include <QWidget>
#include <optional>

namespace {

// Main thread only, like the dialogs themselves.
struct Script {
    // Chooses on each call between real dialogs and the recording below; clearScript leaves it as
    // it is.
    bool scripted = false;
    // Button indexes for ask, front first; once empty, ask falls back to answerThatChangesNothing.
    QQueue<int> answers;
    // Paths for chooseFile, front first; once empty, the choice is an empty path, as a cancelled
    // dialog gives.
    QQueue<QString> files;
    QList<Alerts::Shown> shown;
};

Script& script() {
    static Script instance;
    return instance;
}

// The message boxes' icons, taken while the icon theme's folders answer; null until then.
struct TakenIcons {
    QPixmap information, warning, critical;
};

// Empty until takeIcons runs; until then setBoxIcon lets the box look its standard icon up itself.
std::optional<TakenIcons>& takenIcons() {
    static std::optional<TakenIcons> icons;
    return icons;
}

void setBoxIcon(QMessageBox& box, QMessageBox::Icon icon) {
    const std::optional<TakenIcons>& taken = takenIcons();
    if (!taken) {
        box.setIcon(icon);
        return;
    }
    // Any icon other than Information and Warning gets the critical pixmap.
    box.setIconPixmap(icon == QMessageBox::Information ? taken->information
                      : icon == QMessageBox::Warning   ? taken->warning
                                                       : taken->critical);
}

// A QPointer, so a parent widget destroyed later reads as null and dialogs open without a parent
// instead of on a dead widget.
QPointer<QWidget>& dialogParent() {
    static QPointer<QWidget> parent;
    return parent;
}

int runMessageBox(const Alerts::Question& question) {
    QMessageBox box(dialogParent());
    setBoxIcon(box, question.icon == Alerts::Icon::Information ? QMessageBox::Information : QMessageBox::Warning);
    box.setText(question.message);
    box.setInformativeText(question.informative);
    QList<QAbstractButton*> buttons;
    // One role for all keeps the buttons in the order given instead of the platform's role order.
    for (const QString& title : question.buttons)
        buttons.append(box.addButton(title, QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) {
        // Return, Escape and closing the alert all give the last button, the answer that changes
        // nothing: two quick Returns must not record, delete or quit.
        box.setDefaultButton(static_cast<QPushButton*>(buttons.last()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    // A click on no button of this list gives -1, which is replaced by answerThatChangesNothing.
    const int clicked = static_cast<int>(buttons.indexOf(box.clickedButton()));
    return clicked >= 0 ? clicked : answerThatChangesNothing(question);
}

void runErrorBox(const QString& description, const QString& failureReason) {
    QMessageBox box(dialogParent());
    box.setText(description);
    setBoxIcon(box, QMessageBox::Critical);
    // A button of its own: the standard OK button takes its icon from the icon theme as it is made.
    QAbstractButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(static_cast<QPushButton*>(ok));
    box.setEscapeButton(ok);
    if (!failureReason.isEmpty())
        box.setInformativeText(failureReason);
    box.exec();
}

QString fileFilter(const QStringList& extensions) {
    if (extensions.isEmpty())
        return QString();
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    // With {"txt", "csv"} this gives "txt, csv (*.txt *.csv)"; with no extensions the filter is
    // empty and the dialog offers every file.
    return QStringLiteral("%1 (%2)").arg(extensions.join(QStringLiteral(", ")),
                                         patterns.join(QLatin1Char(' ')));
}

class AlertPrompts : public UserPrompts {
public:
    int ask(const UserQuestion& question) override { return Alerts::ask(question); }
    void showError(const QString& description, const QString& failureReason) override {
        Alerts::showError(description, failureReason);
    }
};

} // namespace

namespace Alerts {

int ask(const Question& question) {
    Script& s = script();
    if (!s.scripted)
        return runMessageBox(question);
    // Recorded before answering, so shown() lists the question even when the answer queue has run
    // out.
    s.shown.append({QStringLiteral("ask"), question, {}});
    return s.answers.isEmpty() ? answerThatChangesNothing(question) : s.answers.dequeue();
}

void showError(const QString& description, const QString& failureReason) {
    Script& s = script();
    if (!s.scripted) {
        runErrorBox(description, failureReason);
        return;
    }
    // The description is stored as the question's message and the failure reason as its
    // informative text, with no buttons.
    s.shown.append({QStringLiteral("error"), {description, failureReason, {}}, {}});
}

QString chooseFile(const QString& title, const QStringList& extensions) {
    Script& s = script();
    if (!s.scripted)
        return QFileDialog::getOpenFileName(dialogParent(), title, QString(), fileFilter(extensions));
    // The title is kept as the question's message, with the offered extensions beside it.
    s.shown.append({QStringLiteral("file"), {title, QString(), {}}, extensions});
    return s.files.isEmpty() ? QString() : s.files.dequeue();
}

void installAsUserPrompts() {
    // Static, so the pointer handed to install stays valid for the rest of the program.
    static AlertPrompts prompts;
    UserPrompts::install(&prompts);
}

void takeIcons() {
    // Drawn now at the size and pixel ratio a message box draws them: an icon kept unrendered would
    // still read its theme's files when first drawn.
    const QStyle* style = QApplication::style();
    const int side = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
    const auto drawn = [&](QStyle::StandardPixmap icon) {
        return style->standardIcon(icon).pixmap(QSize(side, side), qApp->devicePixelRatio());
    };
    // Replaces any icons taken before, so a later call redraws them at the current pixel ratio.
    takenIcons() = TakenIcons{drawn(QStyle::SP_MessageBoxInformation), drawn(QStyle::SP_MessageBoxWarning),
                              drawn(QStyle::SP_MessageBoxCritical)};
}

void setDialogParent(QWidget* parent) {
    dialogParent() = parent;
}

void setScripted(bool scripted) {
    script().scripted = scripted;
}

bool isScripted() {
    return script().scripted;
}

void primeAnswer(int buttonIndex) {
    script().answers.enqueue(buttonIndex);
}

void primeFile(const QString& path) {
    script().files.enqueue(path);
}

const QList<Shown>& shown() {
    return script().shown;
}

// The scripted flag is kept, so a test stays scripted across clears.
void clearScript() {
    Script& s = script();
    s.answers.clear();
    s.files.clear();
    s.shown.clear();
}

} // namespace Alerts

static bool askWarning(const QString& informative) {
    const Alerts::Question question{
        QStringLiteral("Warning"), informative, {QStringLiteral("Yes"), QStringLiteral("No")}};
    // Index 0 is "Yes"; "No", -1 or any other index reads as false.
    return Alerts::ask(question) == 0;
}

bool confirmDelete(const QString& what) {
    return askWarning(QStringLiteral("Are you sure you want to delete ") + what + QStringLiteral("?"));
}

bool confirmCopySeason(const QString& from, const QString& to) {
    return askWarning(QStringLiteral("Copy teams, divisions, and leagues from ") + from +
                      QStringLiteral(" to the new season called ") + to + QStringLiteral("?"));
}
