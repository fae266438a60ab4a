#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>

// How a write into a folder goes: when its last call on the folder returned, and how many bytes it
// wrote. Written by the writing thread, read by whoever waits for it.
class WriteProgress {
public:
    WriteProgress() { answered(); }
    void answered() { m_lastAnswer = now(); }
    void wrote(qint64 bytes) {
        m_bytes += bytes;
        answered();
    }
    qint64 bytes() const { return m_bytes; }
    // A new write begins; silence goes on being counted from the last call that returned.
    void countBytesAnew() { m_bytes = 0; }
    // How long since the last call returned.
    std::chrono::milliseconds silentFor() const {
        return std::chrono::milliseconds((now() - m_lastAnswer) / 1'000'000);
    }

private:
    static qint64 now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<qint64> m_lastAnswer{0};
    std::atomic<qint64> m_bytes{0};
};
