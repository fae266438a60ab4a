#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// For tests that run the real alerts: the message box shown, found among the top-level widgets.
inline QMessageBox* shownMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Acts on the next message box once the event loop shows it (the alert's own modal loop runs the timer).
inline void whenMessageBoxShown(std::function<void(QMessageBox*)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QMessageBox* box = shownMessageBox()) {
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start(10);
}
