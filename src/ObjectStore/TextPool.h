#pragma once

#include <QString>
#include <memory>
#include <string_view>
#include <vector>

// One QString per distinct UTF-8 text, so rows that repeat a value share its characters. The
// pool keeps its own copy of each text, close together, so that lookups stay in the cache.
class TextPool {
public:
    // The shared string for text; *added tells whether it was new.
    const QString& intern(std::string_view text, bool* added);

private:
    struct Slot {
        const char* data = nullptr;
        size_t size = 0;
        quint64 hash = 0;
        QString value;
    };
    static quint64 hashOf(std::string_view text);
    void grow();
    const char* keep(std::string_view text);

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_next = nullptr;
    size_t m_chunkFree = 0;
};
