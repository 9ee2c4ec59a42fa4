#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/walk.h"

namespace corvane::engine {

// A walk of a folder tree kept in memory: every entry that the walk does not pass over, in name
// order (NameLess) within each folder, depth first, at a few bytes more than its name. A
// collection records the source side on a second thread while the first records the target
// side, since the system calls of the two walks are what it costs; the comparison then merges
// the two records folder by folder, as two lists in the same order, without asking the file
// system again or building a path for a file that is the same on both sides.
class TreeRecord {
public:
    enum class Kind : std::uint8_t {
        File,
        Folder,            // a folder that was walked: its entries follow, then End
        CycleFolder,       // a folder met again below itself (a link cycle): not entered
        UnreadableFolder,  // a folder that could not be opened
        Incomplete,        // reading the folder in hand failed before its end (its first entry)
        End,
        Link,  // a symbolic link, kept as a link (its stamp is the link's own)
    };
    struct Entry {
        Kind kind;
        std::string_view name;
        platform::FileStamp stamp;  // files and links only
        // Walked folders only; not known where the walk removed something from the folder.
        platform::FolderAttributes attributes;
    };

    // Walks the folder (a root without its trailing separator). Nothing is recorded when it
    // cannot be opened. With `removeStale` the temporary files that a killed run left behind
    // (platform::IsStaleTemporaryName) are deleted as the walk meets them.
    void Walk(const std::string& root, bool removeStale = false);
    // Whether the root could be opened, and whether it was read to its end.
    bool opened() const { return m_opened; }
    bool complete() const { return m_complete; }
    // The root folder's attributes, as for a walked folder's entry.
    const platform::FolderAttributes& rootAttributes() const { return m_rootAttributes; }
    // The folders that could not be opened or read to their end (full paths), with the
    // system's reasons, in the order of the walk.
    const std::vector<std::pair<std::string, std::string>>& unreadable() const {
        return m_unreadable;
    }

    // What the walk met: files (links included) with their bytes, and folders of every kind.
    std::int64_t files() const { return m_files; }
    std::int64_t folders() const { return m_folders; }
    double bytes() const { return m_bytes; }
    // The folders that the walk entered through a link (Windows: symbolic links and junctions
    // to folders; on POSIX links are never entered), full paths in the order of the walk.
    const std::vector<std::string>& linkedFolders() const { return m_linkedFolders; }

    // Reads the record from its start; Next() gives End after the last entry too.
    class Reader {
    public:
        explicit Reader(const TreeRecord& record) : m_record(record) {}
        Entry Next();

    private:
        const TreeRecord& m_record;
        size_t m_block = 0;
        size_t m_offset = 0;
    };

private:
    // False when reading the folder failed before its end.
    // `attributes` is where the folder's attributes are kept (unaligned), to be marked unknown
    // when the walk removes something from it.
    bool WalkFolder(platform::FolderReader& reader, std::string& path,
                    std::vector<platform::FolderId>& onPath, bool removeStale, char* attributes);
    // Returns where the entry's attributes are kept (folders), else nullptr.
    char* Put(Kind kind, std::string_view name, const platform::FileStamp* stamp,
              const platform::FolderAttributes* attributes = nullptr);

    static constexpr size_t kBlockSize = 1 << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        size_t used = 0;
        size_t capacity = 0;
    };
    std::vector<Block> m_blocks;
    std::vector<std::pair<std::string, std::string>> m_unreadable;
    std::vector<std::string> m_linkedFolders;
    std::int64_t m_files = 0;
    std::int64_t m_folders = 0;
    double m_bytes = 0;
    platform::FolderAttributes m_rootAttributes;
    bool m_opened = false;
    bool m_complete = false;
};

}  // namespace corvane::engine
