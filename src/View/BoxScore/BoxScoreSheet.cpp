/*
 * Gives every sheet its frame: object name, title, window modality, deletion on close, and OK (the
 * default button) and Cancel wired to okSheet and cancelSheet. setContent later puts the
 * subclass's content above a row holding Cancel then OK on the right.
 */
#include "BoxScoreSheet.h"

#include "PageControls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

BoxScoreSheet::BoxScoreSheet(const QString& identifier, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(identifier);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    okButton = makeButton(this, QStringLiteral("okButton"), QStringLiteral("OK"), ReturnPresses::Yes);
    cancelButton =
        makeButton(this, QStringLiteral("cancelButton"), QStringLiteral("Cancel"), ReturnPresses::No);
    okButton->setDefault(true);
    // Calls the virtual okSheet, so a subclass's override decides whether the sheet ends.
    connect(okButton, &QPushButton::clicked, this, [this] { okSheet(); });
    connect(cancelButton, &QPushButton::clicked, this, &BoxScoreSheet::cancelSheet);
}

void BoxScoreSheet::setContent(QWidget* content) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(content);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}
