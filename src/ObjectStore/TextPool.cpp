/*
 * Interns UTF-8 texts. intern hashes a text with hashOf and probes an open-addressed table of
 * slots linearly. On a miss it copies the bytes into the pool's chunks with keep and builds their
 * QString once. Slots point into chunks that stay in place while the pool lives, so grow moves
 * slots without copying any text.
 */
#include "TextPool.h"

#include <cstring>

quint64 TextPool::hashOf(std::string_view text) {
    // Eight bytes per step: the texts are ids and names, a few dozen bytes long.
    quint64 hash = 0x9E3779B97F4A7C15ULL ^ text.size();
    size_t pos = 0;
    for (; pos + 8 <= text.size(); pos += 8) {
        quint64 word;
        std::memcpy(&word, text.data() + pos, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    quint64 tail = 0;
    std::memcpy(&tail, text.data() + pos, text.size() - pos);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 29);
}

const QString& TextPool::intern(std::string_view text, bool* added) {
    // Grows before probing so at most half the slots are used and the probe below always meets an
    // empty slot. The first call grows the empty table to 1024. With 1024 slots and 512 used,
    // (513) * 2 = 1026 > 1024, so the table doubles.
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    const quint64 hash = hashOf(text);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (!slot.data) {
            slot.data = keep(text);
            slot.size = text.size();
            slot.hash = hash;
            slot.value = QString::fromUtf8(text.data(), qsizetype(text.size()));
            ++m_used;
            *added = true;
            return slot.value;
        }
        // The stored hash and size rule out most mismatches before memcmp runs.
        if (slot.hash == hash && slot.size == text.size() &&
            std::memcmp(slot.data, text.data(), text.size()) == 0) {
            *added = false;
            return slot.value;
        }
    }
}

const char* TextPool::keep(std::string_view text) {
    // A text that does not fit opens a new chunk of at least 64 KiB, or of its own length if
    // longer; what was left of the old chunk goes unused.
    if (!m_next || text.size() > m_chunkFree) {
        const size_t size = std::max<size_t>(64 * 1024, text.size());
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_chunks.back().get();
        m_chunkFree = size;
    }
    char* at = m_next;
    std::memcpy(at, text.data(), text.size());
    m_next += text.size();
    m_chunkFree -= text.size();
    return at;
}

void TextPool::grow() {
    // Sizes stay powers of two so the mask works, and each slot is placed again by its stored
    // hash, so no text is hashed twice.
    std::vector<Slot> old(std::max<size_t>(1024, m_slots.size() * 2));
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (!slot.data)
            continue;
        size_t i = size_t(slot.hash) & mask;
        while (m_slots[i].data)
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}
