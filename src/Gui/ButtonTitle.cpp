/*
 * Recolours a button's title by setting both text roles in a copy of its palette; a null button is
 * ignored.
 */
#include "ButtonTitle.h"

#include <QAbstractButton>
#include <QPalette>

void setButtonTitleColor(const QColor& color, QAbstractButton* button) {
    if (button == nullptr)
        return;
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
}
