#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/walk.h"

namespace corvane::engine {

// A walk of a source tree kept in memory: every entry that the walk does not pass over, in name
// order (NameLess) within each folder, depth first. Recording the source side on a
// second thread while the first walks the target side halves the time of a collection, whose
// cost is the system calls of the two walks; the comparison then runs on the record exactly as
// it would have run on the folders.
class SourceRecord {
public:
    enum class Kind : std::uint8_t {
        File,
        Folder,            // a folder that was walked: its entries follow, then End
        CycleFolder,       // a folder met again below itself (a link cycle): not entered
        UnreadableFolder,  // a folder that could not be opened
        Incomplete,        // reading the folder in hand failed before its end (just before its End)
        End,
        Link,  // a symbolic link, kept as a link (its stamp is the link's own)
    };
    struct Entry {
        Kind kind;
        std::string_view name;
        platform::FileStamp stamp;  // files and links only
    };

    // Walks the folder (a root without its trailing separator). Nothing is recorded when it
    // cannot be opened.
    void Walk(const std::string& root);
    // Whether the root could be opened, and whether it was read to its end.
    bool opened() const { return m_opened; }
    bool complete() const { return m_complete; }
    // The folders that could not be opened or read to their end (full paths), with the
    // system's reasons, in the order of the walk.
    const std::vector<std::pair<std::string, std::string>>& unreadable() const {
        return m_unreadable;
    }

    // Reads the record from its start; Next() gives End after the last entry too.
    class Reader {
    public:
        explicit Reader(const SourceRecord& record) : m_record(record) {}
        Entry Next();

    private:
        const SourceRecord& m_record;
        size_t m_block = 0;
        size_t m_offset = 0;
    };

private:
    // False when reading the folder failed before its end.
    bool WalkFolder(platform::FolderReader& reader, std::string& path,
                    std::vector<platform::FolderId>& onPath);
    void Put(Kind kind, std::string_view name, const platform::FileStamp* stamp);

    static constexpr size_t kBlockSize = 1 << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        size_t used = 0;
        size_t capacity = 0;
    };
    std::vector<Block> m_blocks;
    std::vector<std::pair<std::string, std::string>> m_unreadable;
    bool m_opened = false;
    bool m_complete = false;
};

}  // namespace corvane::engine
