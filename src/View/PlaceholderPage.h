#pragma once

#include "Page.h"

// Stands in for a page that is not built yet, so every page button has somewhere to go.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(const QString& identifier, const QString& title, QWidget* parent = nullptr);
};
