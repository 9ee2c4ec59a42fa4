#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace corvane::engine {

// Keeps the text of many lines in large blocks: one allocation per block instead of one per
// line, and no copy when the storage grows. Texts stay where they are until Clear().
class TextArena {
public:
    std::string_view Store(std::string_view text);
    void Clear();

private:
    static constexpr size_t kBlockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = kBlockSize;  // in the last block; full means "start a new one"
    size_t m_capacity = kBlockSize;
};

}  // namespace corvane::engine
