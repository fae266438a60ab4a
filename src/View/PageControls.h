#pragma once

#include "WholeNumberRule.h"

#include <QColor>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Controls that several pages build alike.

// The orange dot pages show beside a control that still waits for the user: hidden at first, and it
// keeps its room while hidden so that its neighbours do not move when it comes and goes.
QLabel* makeDot(QWidget* parent, const QString& outlet, const QString& tip,
                const QColor& colour = QColor(0xe6, 0x7e, 0x22));

// Whether Return on a focused push button presses it, as Space does (its auto-default).
enum class ReturnPresses { No, Yes };

// A push button under its outlet name, with its title and, if given, its tool tip.
QPushButton* makeButton(QWidget* parent, const QString& outlet, const QString& title,
                        ReturnPresses returnPresses, const QString& tip = QString());

// Return in a name field of a page that adds and updates rows: Add while no row is chosen, Update while
// one is and its change dot shows, nothing otherwise (an unchanged row is no new record). A grey button
// is not pressed.
void returnAddsOrUpdates(QLineEdit* field, std::function<bool()> rowChosen, const QLabel* changeDot,
                         QPushButton* add, QPushButton* update);

// The page's title in its top left corner: bold and larger than the text around it.
QLabel* makeHeading(QWidget* parent, const QString& objectName, const QString& text);

// A red line that says what is wrong with the input beside it: hidden until needed, and it wraps
// rather than widening the column it stands in.
QLabel* makeErrorLabel(QWidget* parent, const QString& outlet, const QString& text = QString());

// The one way a page reads a number field: the field keeps what was typed, and `message` (an error
// label beside it) shows the rule's refusal while the text is refused and hides once it is accepted.
// The value, or none while refused.
std::optional<qint64> checkNumberField(const QLineEdit* field, const WholeNumberRule& rule, QLabel* message);
// The same for fields that share one message: it shows while any of them is refused.
void showNumberRefusal(QLabel* message, const WholeNumberRule& rule, bool refused);

// A popup under its outlet name holding only its placeholder: wide enough for `minimumCharacters` and
// growing with its column.
QComboBox* makePopup(QWidget* parent, const QString& outlet, const QString& placeholder,
                     int minimumCharacters = 14);

// A radio button under its outlet name.
QRadioButton* makeRadio(QWidget* parent, const QString& outlet, const QString& title);

// A label under its outlet name.
QLabel* makeLabel(QWidget* parent, const QString& outlet, const QString& text = QString());

// A date picker under its outlet name: today's date, a calendar that drops down, and the shared
// picker format of game dates.
QDateEdit* makeDatePicker(QWidget* parent, const QString& outlet, const QString& tip = QString());

// A check box under its outlet name.
QCheckBox* makeCheckBox(QWidget* parent, const QString& outlet, const QString& title);

// The widgets side by side, close together; with `stretch`, the room left over goes after them.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets, bool stretch = false);
