/*
 * Builds the controls that pages share, each as a child of the given parent and named by its
 * outlet so a page can find it by object name. The builders set only the name, text and a few
 * display properties, and return controls that sit in no layout; rowOf makes a new horizontal
 * layout that the caller installs. The number-field helpers pair a WholeNumberRule with an error
 * label: checkNumberField reads the field and reports, while showNumberRefusal only reports.
 */
#include "PageControls.h"

#include "GameDate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

QLabel* makeDot(QWidget* parent, const QString& outlet, const QString& tip, const QColor& colour) {
    const QString glyph = QStringLiteral("●");
    auto* dot = new QLabel(glyph, parent);
    dot->setObjectName(outlet);
    dot->setToolTip(tip);
    QPalette palette = dot->palette();
    palette.setColor(QPalette::WindowText, colour);
    dot->setPalette(palette);
    // The width is fixed from the glyph itself, and retaining the size while hidden (below) keeps
    // that room reserved when the dot is not shown.
    dot->setFixedWidth(dot->fontMetrics().horizontalAdvance(glyph) + 4);
    QSizePolicy policy = dot->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    dot->setSizePolicy(policy);
    dot->hide();
    return dot;
}

QPushButton* makeButton(QWidget* parent, const QString& outlet, const QString& title,
                        ReturnPresses returnPresses, const QString& tip) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(outlet);
    // Set in both cases, so the choice never rests on QPushButton's own default.
    button->setAutoDefault(returnPresses == ReturnPresses::Yes);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

void returnAddsOrUpdates(QLineEdit* field, std::function<bool()> rowChosen, const QLabel* changeDot,
                         QPushButton* add, QPushButton* update) {
    // The field is the context object, so the connection ends with the field; the lambda keeps raw
    // pointers to the dot and both buttons, so they must live at least as long as the field.
    QObject::connect(field, &QLineEdit::returnPressed, field,
                     [rowChosen = std::move(rowChosen), changeDot, add, update] {
                         // With no row chosen this is add. With a row chosen and the dot hidden it
                         // is nullptr, so Return does nothing; with the dot shown it is update.
                         QPushButton* pressed = !rowChosen() ? add : changeDot->isHidden() ? nullptr : update;
                         if (pressed != nullptr && pressed->isEnabled())
                             pressed->click();
                     });
}

QLabel* makeHeading(QWidget* parent, const QString& objectName, const QString& text) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(objectName);
    QFont font = heading->font();
    font.setBold(true);
    // Scales the inherited size by 1.6, so the heading follows whatever font the page uses.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    heading->setFont(font);
    return heading;
}

QLabel* makeErrorLabel(QWidget* parent, const QString& outlet, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(outlet);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    label->setPalette(palette);
    label->hide();
    return label;
}

std::optional<qint64> checkNumberField(const QLineEdit* field, const WholeNumberRule& rule, QLabel* message) {
    const std::optional<qint64> value = rule.valueOf(field->text());
    // The label is updated on every call, so a corrected field hides its message at the next
    // check. Zero is a valid value; only an empty optional counts as refused.
    showNumberRefusal(message, rule, !value);
    return value;
}

void showNumberRefusal(QLabel* message, const WholeNumberRule& rule, bool refused) {
    // The text is set only when refusing; a hidden label keeps its last refusal text.
    if (refused)
        message->setText(rule.refusal());
    message->setVisible(refused);
}

QComboBox* makePopup(QWidget* parent, const QString& outlet, const QString& placeholder,
                     int minimumCharacters) {
    auto* popup = new QComboBox(parent);
    popup->setObjectName(outlet);
    popup->addItem(placeholder);
    // The size hint comes from minimumCharacters rather than from the longest item, so long names
    // added later do not widen the popup; Expanding then lets the layout stretch it.
    popup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popup->setMinimumContentsLength(minimumCharacters);
    popup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return popup;
}

namespace {

// One way to make a control that a page finds by its outlet name.
template <typename Control> Control* named(Control* control, const QString& outlet) {
    control->setObjectName(outlet);
    return control;
}

} // namespace

QRadioButton* makeRadio(QWidget* parent, const QString& outlet, const QString& title) {
    return named(new QRadioButton(title, parent), outlet);
}

QLabel* makeLabel(QWidget* parent, const QString& outlet, const QString& text) {
    return named(new QLabel(text, parent), outlet);
}

QDateEdit* makeDatePicker(QWidget* parent, const QString& outlet, const QString& tip) {
    auto* picker = named(new QDateEdit(QDate::currentDate(), parent), outlet);
    picker->setCalendarPopup(true);
    // The display format comes from GameDate, so every picker shows dates alike.
    picker->setDisplayFormat(gameDatePickerFormat());
    picker->setToolTip(tip);
    return picker;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& outlet, const QString& title) {
    return named(new QCheckBox(title, parent), outlet);
}

QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets, bool stretch) {
    // The layout has no parent until the caller adds it to a widget or another layout.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch();
    return layout;
}
