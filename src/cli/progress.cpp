/*
 * Keeps one status line for an execution, rewritten in place. Start() adds up the files and bytes
 * of the Copy, Replace and Move lists. ItemDone() moves a cursor in each list forward to the
 * reported item and counts everything it passed. Draw() writes the figures after a carriage
 * return, at most once per 200 ms unless forced. Hide() and Show() bracket other output so that it
 * starts on a blank line, and Finish() (also run by the destructor) erases the line. Text() is
 * static and depends only on its arguments.
 */
#include "progress.h"

#include "platform/paths.h"

#include <cinttypes>

namespace corvane::cli {
namespace {

// The line is written again at most this often; files done in between only count.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

// Sums the size of every pair in the list; an empty list gives 0.
std::uint64_t TotalSize(const engine::PairList& list) {
    std::uint64_t total = 0;
    for (size_t i = 0; i < list.Count(); ++i) total += list.Size(i);
    return total;
}

// Formats one double into 64 bytes; snprintf cuts anything longer.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Rounds to the nearest whole second, then writes H:MM:SS with unbounded hours, e.g. 3725.4 s
// becomes 3725 and "1:02:05".
std::string Duration(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds + 0.5);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ":%02d:%02d", whole / 3600,
                  static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
    return buffer;
}

}  // namespace

std::string ProgressLine::Text(std::int64_t filesDone, std::int64_t filesTotal,
                               std::uint64_t bytesDone, std::uint64_t bytesTotal, double seconds) {
    constexpr double kMegabyte = 1048576.0;
    std::string text = std::to_string(filesDone) + " of " + std::to_string(filesTotal) +
                       " files, " + Format("%.1f", static_cast<double>(bytesDone) / kMegabyte) +
                       " of " + Format("%.1f", static_cast<double>(bytesTotal) / kMegabyte) + " MB";
    // Speed and time left once there is something to measure them by.
    if (seconds > 0 && bytesDone > 0) {
        // Example: 50 MB of 200 MB after 10 s gives 5242880 bytes/s, which is at least a tenth of
        // a megabyte, so "5.0 MB/s"; the 150 MB left at that rate give "0:00:30 left".
        const double perSecond = static_cast<double>(bytesDone) / seconds;
        // Many small files go at less than a tenth of a megabyte a second.
        const std::string speed = perSecond >= kMegabyte / 10
                                      ? Format("%.1f", perSecond / kMegabyte) + " MB/s"
                                      : Format("%.0f", perSecond / 1024) + " KB/s";
        text += ", " + speed + ", " +
                Duration(static_cast<double>(bytesTotal - bytesDone) / perSecond) + " left";
    } else if (seconds > 0 && filesDone > 0 && bytesTotal == 0) {
        const double perSecond = static_cast<double>(filesDone) / seconds;
        text += ", " + Duration(static_cast<double>(filesTotal - filesDone) / perSecond) + " left";
    }
    return text;
}

void ProgressLine::Start(const engine::JobState& state) {
    m_copy = {&state.filesToCopy, false, 0};
    m_replace = {&state.filesToReplace, true, 0};
    m_move = {&state.filesToMove, false, 0};
    m_filesDone = 0;
    m_bytesDone = 0;
    m_filesTotal = 0;
    m_bytesTotal = 0;
    // The totals cover all three lists; each cursor starts at the list's first item.
    for (const Cursor* cursor : {&m_copy, &m_replace, &m_move}) {
        m_filesTotal += static_cast<std::int64_t>(cursor->list->Count());
        m_bytesTotal += TotalSize(*cursor->list);
    }
    m_start = std::chrono::steady_clock::now();
    m_running = true;
    m_hidden = false;
    // Forced, so the line appears at once and no throttling applies.
    Draw(true);
}

void ProgressLine::ItemDone(engine::WorkKind work, std::string_view item) {
    if (!m_running) return;
    Cursor* cursor = work == engine::WorkKind::Copy      ? &m_copy
                     : work == engine::WorkKind::Replace ? &m_replace
                     : work == engine::WorkKind::Move    ? &m_move
                                                         : nullptr;
    // A folder (the Copy list holds new folders too, with a separator at the end) is no file.
    if (!cursor || item.empty() || item.back() == platform::kPathSeparator) return;
    const engine::PairList& list = *cursor->list;
    // Items are done in list order: the item is almost always the next one.
    for (size_t i = cursor->next; i < list.Count(); ++i) {
        // Replace items are reported by their target path, Copy and Move items by their source. An
        // item that is not found from the cursor on changes nothing.
        if ((cursor->byTarget ? list.To(i) : list.From(i)) != item) continue;
        // Items skipped between the cursor and the match count as done. Example: next is 2 and the
        // match is at 4, so the sizes of items 2, 3 and 4 are added, filesDone grows by 3, and
        // next becomes 5.
        for (size_t j = cursor->next; j <= i; ++j) m_bytesDone += list.Size(j);
        m_filesDone += static_cast<std::int64_t>(i + 1 - cursor->next);
        cursor->next = i + 1;
        Draw(false);
        return;
    }
}

void ProgressLine::Hide() {
    // Calling this again while hidden does nothing, so nested Hide() calls erase only once.
    if (!m_running || m_hidden) return;
    Erase();
    m_hidden = true;
}

void ProgressLine::Show() {
    if (!m_running || !m_hidden) return;
    m_hidden = false;
    // Forced, because the erase left nothing on the screen to update.
    Draw(true);
}

void ProgressLine::Finish() {
    if (!m_running) return;
    if (!m_hidden) Erase();
    m_running = false;
}

void ProgressLine::Draw(bool always) {
    if (m_hidden) return;
    const auto now = std::chrono::steady_clock::now();
    // m_lastDraw only throttles unforced draws; Start() always draws first.
    if (!always && now - m_lastDraw < kRedrawInterval) return;
    m_lastDraw = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    std::string text = Text(m_filesDone, m_filesTotal, m_bytesDone, m_bytesTotal, seconds);
    const size_t length = text.size();
    // Blanks over what is left of a longer line before.
    if (length < m_shown) text.append(m_shown - length, ' ');
    std::fputc('\r', m_stream);
    std::fwrite(text.data(), 1, text.size(), m_stream);
    std::fflush(m_stream);
    m_shown = length;
}

void ProgressLine::Erase() {
    // Nothing is on the screen, so nothing is written.
    if (m_shown == 0) return;
    std::fputc('\r', m_stream);
    for (size_t i = 0; i < m_shown; ++i) std::fputc(' ', m_stream);
    // The second carriage return puts the cursor back at column 0 for whatever is written next.
    std::fputc('\r', m_stream);
    std::fflush(m_stream);
    m_shown = 0;
}

}  // namespace corvane::cli
