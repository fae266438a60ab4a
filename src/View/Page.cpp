#include "Page.h"

#include <QPushButton>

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

std::optional<std::chrono::steady_clock::time_point> Page::heldStoreEditMoment() const {
    if (!holdsStoreEdits())
        return std::nullopt;
    // An edit the page did not note counts as made long ago: the next look writes it.
    return m_heldStoreEditMoment.value_or(std::chrono::steady_clock::time_point{});
}

namespace {

bool takesKeyboardFocus(const QWidget* widget, const QWidget* page) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(page) &&
           qobject_cast<const QPushButton*>(widget) == nullptr;
}

} // namespace

void Page::focusFirstControl() {
    // The chain is one ring through the whole window; the page's controls are those inside it.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && takesKeyboardFocus(widget, this)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void Page::takeFocusUnlessInside() {
    const QWidget* focus = window()->focusWidget();
    if (focus == nullptr || !isAncestorOf(focus))
        focusFirstControl();
}

bool Page::focusNextPrevChild(bool next) {
    const QWidget* focus = window()->focusWidget();
    // A page that is itself going away leaves the focus to the page that arrives.
    const bool focusGoing =
        isVisible() && focus != nullptr && isAncestorOf(focus) && !(focus->isEnabled() && focus->isVisible());
    if (!focusGoing)
        return QWidget::focusNextPrevChild(next);
    focusFirstControl();
    return true;
}
