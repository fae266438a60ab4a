#include "QuitSignals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
// While an action's own event loop runs, the close waits for it this long between looks.
constexpr int RetryMilliseconds = 20;

int signalPipe[2] = {-1, -1};

// Only async-signal-safe calls here: the main thread does the work when it reads the pipe.
void onSignal(int number) {
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("Cannot make the pipe for the quit signals");
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(HandledSignals); ++i)
        sigaction(HandledSignals[i], &action, &m_previous[i]);
}

QuitSignals::~QuitSignals() {
    for (size_t i = 0; i < std::size(HandledSignals); ++i)
        sigaction(HandledSignals[i], &m_previous[i], nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void QuitSignals::setWindow(QWidget* window) {
    m_window = window;
    if (m_requested)
        QTimer::singleShot(0, this, &QuitSignals::closeWhenIdle);
}

void QuitSignals::readSignals() {
    char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_requested)
        return;
    m_requested = true;
    answerModalWithEscape();
    // Queued, so that the action that opened the alert returns before the window closes.
    QTimer::singleShot(0, this, &QuitSignals::closeWhenIdle);
}

void QuitSignals::answerModalWithEscape() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(modal, &press);
    QApplication::sendEvent(modal, &release);
    // A widget that takes no Escape is closed as its window's close button would.
    if (modal->isVisible())
        modal->close();
}

void QuitSignals::closeWhenIdle() {
    if (m_window.isNull())
        return; // setWindow closes it
    // An action still inside its own event loop (a dialog it opened since, a wait) is let finish.
    if (QApplication::activeModalWidget() != nullptr || QThread::currentThread()->loopLevel() > 1) {
        answerModalWithEscape();
        QTimer::singleShot(RetryMilliseconds, this, &QuitSignals::closeWhenIdle);
        return;
    }
    emit closing();
    // Closed, the program ends even if something shows the window again before the event loop
    // notices that the last window has gone.
    if (m_window->close())
        QCoreApplication::quit();
}
