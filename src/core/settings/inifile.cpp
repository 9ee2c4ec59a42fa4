/*
 * Keeps the file as its raw lines and finds sections and keys by scanning them anew on each call,
 * so untouched lines survive a load and save unchanged. FindSection gives the first matching
 * header and the lines up to the next header. FindKey searches only that range, and Get and Set
 * build on both. Names match after trimming blanks and tabs, with ASCII-only case folding. Values
 * are unquoted and cut on read, and are cleaned and quoted where needed on write.
 */
#include "settings/inifile.h"

#include "platform/folders.h"
#include "platform/textfile.h"
#include "platform/utf.h"

namespace corvane::settings {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char FoldAscii(char c) {
    // Only A–Z fold; bytes of non-ASCII UTF-8 letters must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The name of a section line "[name]", or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    // The first ']' closes the name and anything after it is ignored: "[a] x" names "a", and "[]"
    // gives an empty name.
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
    line = Trim(line);
    return !line.empty() && line.front() == ';';
}

bool IsQuoted(std::string_view value) {
    // Both ends must carry the same quote: "'a'" is quoted, "\"a'" is not, and a lone quote
    // character (size 1) is not.
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

// Cuts to at most `units` UTF-16 code units, never between the halves of a surrogate pair.
std::string CutToUtf16Units(std::string_view utf8, size_t units) {
    std::u16string wide = platform::Utf8ToUtf16(utf8);
    if (wide.size() <= units) return std::string(utf8);
    wide.resize(units);
    // A high surrogate (D800–DBFF) left at the end has lost its partner and is dropped, so the
    // result may be one unit shorter than `units`.
    if (!wide.empty() && wide.back() >= 0xD800 && wide.back() < 0xDC00) wide.pop_back();
    return platform::Utf16ToUtf8(wide);
}

// The value as it is written: a line break cannot be kept in a line-based file, and a value
// that a reader would trim or unquote is quoted, so that it reads back as written.
std::string StoredValue(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value)
        if (c != '\r' && c != '\n') text.push_back(c);
    // Example: " a" is stored as "\" a\"" and "\"x\"" as "\"\"x\"\"", so that Get, which strips
    // one pair and trims, returns each exactly.
    if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || IsQuoted(text)))
        text = '"' + text + '"';
    return text;
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    if (!platform::FileExists(path)) return {};
    return FromLines(platform::ReadTextFile(path));
}

IniFile IniFile::FromLines(std::vector<std::string> lines) {
    IniFile file;
    file.m_lines = std::move(lines);
    return file;
}

std::optional<IniFile::Section> IniFile::FindSection(std::string_view name) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const auto found = SectionName(m_lines[i]);
        // The first matching header wins; a later section of the same name is never seen by Get or
        // Set.
        if (!found || !NamesEqual(*found, Trim(name))) continue;
        size_t end = i + 1;
        while (end < m_lines.size() && !SectionName(m_lines[end])) ++end;
        return Section{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::FindKey(const Section& section, std::string_view key) const {
    for (size_t i = section.header + 1; i < section.end; ++i) {
        const std::string_view line = m_lines[i];
        // Skipping comments keeps a line such as ";a=1" from being read as key "a".
        if (IsComment(line)) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        // The first matching key in the section wins, as with sections.
        if (NamesEqual(Trim(line.substr(0, eq)), Trim(key))) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const auto s = FindSection(section);
    if (!s) return std::nullopt;
    const auto line = FindKey(*s, key);
    if (!line) return std::nullopt;
    const std::string_view text = m_lines[*line];
    // FindKey only returns lines holding '=', so find cannot give npos here; the value starts
    // after the first '=', and later '=' signs stay in it.
    std::string_view value = Trim(text.substr(text.find('=') + 1));
    if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
    // The cut comes after unquoting, so quotes do not count toward the limit.
    return CutToUtf16Units(value, kMaxValueLength);
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(Trim(key)) + '=' + StoredValue(value);
    const auto s = FindSection(section);
    if (!s) {
        // A missing section is appended with its key right after its header.
        m_lines.push_back('[' + std::string(Trim(section)) + ']');
        m_lines.push_back(std::move(line));
        return;
    }
    if (const auto existing = FindKey(*s, key)) {
        m_lines[*existing] = std::move(line);
        return;
    }
    // After the section's last non-blank line, so that a blank line before the next
    // section stays a separator.
    size_t at = s->end;
    while (at > s->header + 1 && Trim(m_lines[at - 1]).empty()) --at;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::Save(const std::string& path, platform::NewFileAccess access) const {
    platform::WriteTextFile(path, m_lines, access);
}

}  // namespace corvane::settings
