/*
 * Shows and withdraws what a season load does to the page. begin() shows the progress text, keeps
 * the focus on the popup the load was chosen from, and turns off both the locked controls and the
 * kind's own controls. end() hides the text but turns only the locked controls back on, leaving
 * the kind's controls to the install.
 */
#include "SeasonLoading.h"

#include <QLabel>
#include <QWidget>

SeasonLoading::SeasonLoading(Controls controls)
    : m_controls(std::move(controls)), m_run(std::make_unique<BackgroundRun>()) {
    QObject::connect(m_run.get(), &BackgroundRun::progress, m_controls.label, &QLabel::setText);
}

SeasonLoading::~SeasonLoading() = default;

void SeasonLoading::cancel() {
    // With no load running there is nothing to give back, so afterEnd never runs without a load.
    if (!m_run->isRunning())
        return;
    m_run->cancel();
    end();
}

void SeasonLoading::begin(const Kind& kind) {
    if (m_controls.beforeTake)
        m_controls.beforeTake();
    m_controls.label->setText(kind.text);
    m_controls.label->show();
    const QWidget* focus = m_controls.page->focusWidget();
    if (focus != nullptr && focus != kind.chosenFrom && !kind.chosenFrom->isAncestorOf(focus))
        kind.chosenFrom->setFocus(Qt::OtherFocusReason);
    for (QWidget* control : m_controls.locked)
        control->setEnabled(false);
    for (QWidget* control : kind.offUntilInstalled)
        control->setEnabled(false);
}

void SeasonLoading::end() {
    m_controls.label->hide();
    for (QWidget* control : m_controls.locked)
        control->setEnabled(true);
    if (m_controls.afterEnd)
        m_controls.afterEnd();
}
