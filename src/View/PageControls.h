#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// Controls that several pages build alike.

// The orange dot pages show beside a control that still waits for the user: hidden at first, and it
// keeps its room while hidden so that its neighbours do not move when it comes and goes.
QLabel* makeDot(QWidget* parent, const QString& outlet, const QString& tip,
                const QColor& colour = QColor(0xe6, 0x7e, 0x22));
