#include "PageControls.h"

#include <QLabel>
#include <QPushButton>

QLabel* makeDot(QWidget* parent, const QString& outlet, const QString& tip, const QColor& colour) {
    const QString glyph = QStringLiteral("●");
    auto* dot = new QLabel(glyph, parent);
    dot->setObjectName(outlet);
    dot->setToolTip(tip);
    QPalette palette = dot->palette();
    palette.setColor(QPalette::WindowText, colour);
    dot->setPalette(palette);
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
    button->setAutoDefault(returnPresses == ReturnPresses::Yes);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}
