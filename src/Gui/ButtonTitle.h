#pragma once

#include <QColor>

class QAbstractButton;

// Recolours a button's title, keeping its font and the rest of its look.
void setButtonTitleColor(const QColor& color, QAbstractButton* button);
