#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"

namespace corvane::settings {

// An initialisation file read and written the way the Windows profile-string functions do it:
// section and key names are found without regard to letter case, the first of two equal names
// wins, every line this program does not touch (unknown keys and sections, comments, blank
// lines) stays where it is, a new key goes to the end of its section and a new section to the
// end of the file. Text is UTF-8 in memory; on disk the system code page with CR LF.
class IniFile {
public:
    // The longest value a read returns, in UTF-16 code units; longer values are cut.
    static constexpr size_t kMaxValueLength = 2047;

    IniFile() = default;

    // A file that does not exist reads as an empty one. Throws platform::FileError when the
    // file exists but cannot be read.
    static IniFile Load(const std::string& path);
    static IniFile FromLines(std::vector<std::string> lines);

    // The value of the key, cut to kMaxValueLength; nullopt when section or key is missing.
    // Blanks around the value and one pair of quotes around it are removed, as Windows does.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Replaces the key's value, or adds the key (and the section) when missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<std::string>& lines() const { return m_lines; }

    // Writes the whole file atomically; a new file gets the access asked for, an existing one
    // keeps its own. Throws platform::FileError.
    void Save(const std::string& path,
              platform::NewFileAccess access = platform::NewFileAccess::Default) const;

private:
    struct Section {
        size_t header;  // line of the section name
        size_t end;     // one past its last line
    };
    std::optional<Section> FindSection(std::string_view name) const;
    std::optional<size_t> FindKey(const Section& section, std::string_view key) const;

    std::vector<std::string> m_lines;
};

}  // namespace corvane::settings
