#pragma once

#include <QObject>
#include <QPointer>
#include <csignal>

class QSocketNotifier;
class QWidget;

// SIGTERM, SIGINT and SIGHUP end the program as closing its window does, instead of at once:
// a change not yet saved and a save being written would otherwise be lost. The handler only
// writes to a pipe; the main thread reads it in its event loop. A modal alert or sheet open at
// that moment is answered with its Escape answer first, and the window is closed once the
// action that opened it has returned. Signals after the first are ignored. One per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; the destructor puts the previous ones back.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // The window a signal closes. A signal read before there is one closes it once it is set.
    void setWindow(QWidget* window);

signals:
    // Right before the window is closed for a signal.
    void closing();

private:
    void readSignals();
    void closeWhenIdle();
    void answerModalWithEscape();

    QSocketNotifier* m_notifier = nullptr;
    QPointer<QWidget> m_window;
    bool m_requested = false;
    struct sigaction m_previous[3] = {};
};
