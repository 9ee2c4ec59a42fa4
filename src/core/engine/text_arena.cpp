/*
 * Copies each text into the last block, opening a new block (of the text's own size if that is
 * larger) when it does not fit.
 */
#include "engine/text_arena.h"

#include <cstring>

namespace corvane::engine {

std::string_view TextArena::Store(std::string_view text) {
    if (text.empty()) return {};
    if (m_used + text.size() > m_capacity) {
        m_capacity = std::max(kBlockSize, text.size());
        m_blocks.push_back(std::unique_ptr<char[]>(new char[m_capacity]));
        m_used = 0;
    }
    char* place = m_blocks.back().get() + m_used;
    std::memcpy(place, text.data(), text.size());
    m_used += text.size();
    return {place, text.size()};
}

void TextArena::Clear() {
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    // Marks the absent block full, so the next Store opens a new one.
    m_used = kBlockSize;
    m_capacity = kBlockSize;
}

}  // namespace corvane::engine
