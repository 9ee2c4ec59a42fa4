/*
 * Records a depth-first walk of a folder tree as a packed byte stream in large blocks, and reads
 * it back entry by entry. Walk resets the record and calls WalkFolder, which reads each folder's
 * listing, deletes stale temporaries when asked, and writes one entry per file and per subfolder.
 * It recurses into each readable subfolder between that folder's Folder entry and its End. Put
 * encodes entries and Reader::Next decodes them in the same layout, so the two must change
 * together.
 */
#include "engine/tree_record.h"

#include <algorithm>
#include <cstring>

#include "engine/scanner.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace corvane::engine {

namespace {

// Numbers are kept in 7-bit groups, low group first, the high bit marking that more follow: a
// name length or a small file size then takes one or two bytes instead of eight.
char* PutNumber(char* p, std::uint64_t value) {
    // Example: 300 is written as 0xAC (its low seven bits, 44, with the high bit set) and then
    // 0x02.
    while (value >= 0x80) {
        *p++ = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<char>(value);
    return p;
}

const char* GetNumber(const char* p, std::uint64_t& value) {
    value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return p;
    }
}

// A 64-bit number in 7-bit groups takes at most ten bytes.
constexpr size_t kMaxNumber = 10;

}  // namespace

// An entry: its kind (1 byte), the name's length and the name, for a file its size and time
// (8 bytes), for a walked folder its attributes. An entry never spans two blocks.
char* TreeRecord::Put(Kind kind, std::string_view name, const platform::FileStamp* stamp,
                      const platform::FolderAttributes* attributes) {
    // The worst case for the entry, so the writing below never runs past the block; an entry
    // larger than a block gets a block of its own size.
    const size_t need = 1 + kMaxNumber + name.size() + (stamp ? kMaxNumber + 8 : 0) +
                        (attributes ? sizeof(platform::FolderAttributes) : 0);
    if (m_blocks.empty() || m_blocks.back().used + need > m_blocks.back().capacity) {
        Block block;
        block.capacity = std::max(kBlockSize, need);
        block.data = std::unique_ptr<char[]>(new char[block.capacity]);
        m_blocks.push_back(std::move(block));
    }
    Block& b = m_blocks.back();
    char* const start = b.data.get() + b.used;
    char* p = start;
    *p++ = static_cast<char>(kind);
    p = PutNumber(p, name.size());
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    if (stamp) {
        p = PutNumber(p, stamp->size);
        std::memcpy(p, &stamp->lastWriteMs, 8);
        p += 8;
    }
    // The attributes' place stays valid across later Puts, since blocks are held by unique_ptr and
    // growing m_blocks moves only the pointers.
    char* kept = nullptr;
    if (attributes) {
        kept = p;
        std::memcpy(p, attributes, sizeof(platform::FolderAttributes));
        p += sizeof(platform::FolderAttributes);
    }
    b.used += static_cast<size_t>(p - start);
    return kept;
}

void TreeRecord::Walk(const std::string& root, bool removeStale) {
    m_blocks.clear();
    m_unreadable.clear();
    m_linkedFolders.clear();
    m_files = m_folders = 0;
    m_bytes = 0;
    platform::FolderReader reader(root);
    m_opened = reader.ok();
    m_rootAttributes = reader.attributes();
    if (!m_opened) {
        m_unreadable.emplace_back(root, reader.failure());
        return;
    }
    // The ids of the folders from the root down to the one in hand, used to find a folder that
    // lies below itself.
    std::vector<platform::FolderId> onPath{reader.id()};
    std::string path = root;
    // The root's attributes live in m_rootAttributes, which WalkFolder marks unknown, as it would
    // any folder's, if it deletes something from the root.
    m_complete =
        WalkFolder(reader, path, onPath, removeStale, reinterpret_cast<char*>(&m_rootAttributes));
}

bool TreeRecord::WalkFolder(platform::FolderReader& reader, std::string& path,
                            std::vector<platform::FolderId>& onPath, bool removeStale,
                            char* attributes) {
    FolderListing listing;
    std::vector<std::string> stale;
    const bool complete = ReadFolder(reader, listing, removeStale ? &stale : nullptr);
    // path is extended for each entry and cut back to this length afterwards, so one string serves
    // the whole walk.
    const size_t length = path.size();
    // What a killed run left behind goes as the walk meets it.
    for (const std::string& name : stale) {
        path += platform::kPathSeparator;
        path += name;
        platform::FileDelete(path);
        path.resize(length);
    }
    if (!stale.empty()) {
        // Its time is no longer the one that opening it found.
        platform::FolderAttributes changed;
        // Copied out and back because the place in the record is not aligned.
        std::memcpy(&changed, attributes, sizeof changed);
        changed.known = false;
        std::memcpy(attributes, &changed, sizeof changed);
    }
    // Known before any entry, so that a comparison knows on entering the folder that what it
    // lacks must be asked for.
    if (!complete) Put(Kind::Incomplete, {}, nullptr);
    for (size_t i = 0; i < listing.Count(); ++i) {
        const FolderListing::Entry entry = listing[i];
        if (entry.kind == platform::EntryKind::File) {
            Put(entry.stamp.link ? Kind::Link : Kind::File, entry.name, &entry.stamp);
            ++m_files;
            m_bytes += static_cast<double>(entry.stamp.size);
            continue;
        }
        ++m_folders;
        path += platform::kPathSeparator;
        path += entry.name;
        if (entry.link) m_linkedFolders.push_back(path);
        platform::FolderReader sub(reader, entry.name, path);
        // An unreadable subfolder is recorded and counted but not entered; its path and reason go
        // to m_unreadable.
        if (!sub.ok()) {
            Put(Kind::UnreadableFolder, entry.name, nullptr);
            m_unreadable.emplace_back(path, sub.failure());
        } else if (std::find(onPath.begin(), onPath.end(), sub.id()) != onPath.end()) {
            Put(Kind::CycleFolder, entry.name, nullptr);
        } else {
            const platform::FolderAttributes subAttributes = sub.attributes();
            char* const kept = Put(Kind::Folder, entry.name, nullptr, &subAttributes);
            // Pushed only for the recursion, so a folder reached through two different branches is
            // walked twice; only a folder met again below itself is a cycle.
            onPath.push_back(sub.id());
            WalkFolder(sub, path, onPath, removeStale, kept);
            onPath.pop_back();
            Put(Kind::End, {}, nullptr);
        }
        path.resize(length);
    }
    // Listed after the unreadable folders below it, with path restored to this folder's own.
    if (!complete) m_unreadable.emplace_back(path, reader.failure());
    return complete;
}

TreeRecord::Entry TreeRecord::Reader::Next() {
    const auto& blocks = m_record.m_blocks;
    // A block may end with room left unused by Put's worst-case reserve, so reading moves to the
    // next block once the offset reaches its used length.
    while (m_block < blocks.size() && m_offset >= blocks[m_block].used) {
        ++m_block;
        m_offset = 0;
    }
    // Past the last block, every call returns an End entry.
    if (m_block >= blocks.size()) return {Kind::End, {}, {}, {}};
    const char* const start = blocks[m_block].data.get() + m_offset;
    const char* p = start;
    Entry entry;
    entry.kind = static_cast<Kind>(*p++);
    std::uint64_t length = 0;
    p = GetNumber(p, length);
    entry.name = std::string_view(p, static_cast<size_t>(length));
    p += length;
    if (entry.kind == Kind::File || entry.kind == Kind::Link) {
        entry.stamp.link = entry.kind == Kind::Link;
        p = GetNumber(p, entry.stamp.size);
        std::memcpy(&entry.stamp.lastWriteMs, p, 8);
        p += 8;
    }
    if (entry.kind == Kind::Folder) {
        std::memcpy(&entry.attributes, p, sizeof entry.attributes);
        p += sizeof entry.attributes;
    }
    m_offset += static_cast<size_t>(p - start);
    return entry;
}

}  // namespace corvane::engine
