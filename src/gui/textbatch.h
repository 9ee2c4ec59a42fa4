#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::gui {

// Many short texts kept in one buffer. The lines and paths that a job hands to the window
// travel in batches like this: a batch made on the worker and dropped on the window's thread
// costs two allocations, where one string per line would make the two threads' allocators
// contend for every line.
class TextBatch {
public:
    TextBatch() = default;
    TextBatch(std::initializer_list<std::string_view> texts) {
        for (std::string_view text : texts) push_back(text);
    }
    explicit TextBatch(const std::vector<std::string>& texts) {
        size_t bytes = 0;
        for (const std::string& text : texts) bytes += text.size();
        m_text.reserve(bytes);
        m_ends.reserve(texts.size());
        for (const std::string& text : texts) push_back(text);
    }

    // Room for `count` texts (their bytes grow as they come).
    void reserve(size_t count) { m_ends.reserve(count); }

    void push_back(std::string_view text) {
        m_text.append(text);
        m_ends.push_back(m_text.size());
    }
    void append(const TextBatch& other) {
        for (size_t i = 0; i < other.size(); ++i) push_back(other[i]);
    }

    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](size_t index) const {
        const size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }

private:
    std::string m_text;
    std::vector<size_t> m_ends;
};

}  // namespace corvane::gui
