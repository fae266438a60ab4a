/*
 * Fills the page with nothing but its title, a bold label at twice the inherited point size.
 */
#include "PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& identifier, const QString& title, QWidget* parent)
    : Page(identifier, parent) {
    auto* name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("PageTitle"));
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    name->setFont(font);

    // The two stretches split the spare height evenly, so the title sits at the vertical middle.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(name);
    layout->addStretch();
}
