#include "Page.h"

Page::Page(const QString& identifier, QWidget* parent) : QWidget(parent) {
    setObjectName(identifier);
}

void Page::loadViewIfNeeded() {
    if (m_viewLoaded)
        return;
    // Set first, so a hook that shows another page cannot load this one twice.
    m_viewLoaded = true;
    loadView();
    viewDidLoad();
}
