#pragma once

#include <QColor>
#include <QDialog>

class QPushButton;
class QVBoxLayout;

// A window-modal sheet of the Box Score page: its content above OK and Cancel. OK runs okSheet(), which
// ends the sheet with 1 when it accepts what the user entered; Cancel, Escape and closing end it with 0.
// The page opens it with open() and learns the result from finished().
class BoxScoreSheet : public QDialog {
    Q_OBJECT
public:
    // identifier: the sheet's identifier ("BoxScoreOrderWindowController"), used as its object name.
    BoxScoreSheet(const QString& identifier, const QString& title, QWidget* parent);

    virtual void okSheet() { done(1); }
    void cancelSheet() { done(0); }

protected:
    // Puts the content and the buttons in place; a subclass calls it once its content is built.
    void setContent(QWidget* content);

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

// The colour of a selected name, on the page and in the order sheet.
inline QColor boxScoreHighlight() {
    return QColor(0x1e, 0x8e, 0x3e);
}
