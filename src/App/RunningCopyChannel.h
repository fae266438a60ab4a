#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// How a later launch on the same store reaches the copy already running it: a local socket in
// the user's runtime folder, named after the store file (every link on its way followed). The later launch
// only asks the running copy to show its window; it never waits for an answer.
class RunningCopyChannel : public QObject {
    Q_OBJECT
public:
    explicit RunningCopyChannel(const QString& storeFile, QObject* parent = nullptr);

    // The running copy: listens for later launches. A socket left by a killed copy is replaced.
    bool listen();
    // Stops listening; the socket goes with it.
    void close();
    // A later launch: asks the running copy to show its window. False when none could be reached.
    bool askToShow() const;

    const QString& serverName() const { return m_serverName; }

signals:
    void showRequested();

private:
    void acceptConnections();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
