/*
 * Records a source tree in memory and reads it back in the same order. Walk opens the root and
 * WalkFolder descends depth first, appending each entry through Put into large byte blocks.
 * Reader::Next later decodes the entries one by one, entering a folder's contents between its
 * Folder entry and its End. The names it returns point into the record's blocks, so they stay
 * valid only while the record lives and is not walked again.
 */
#include "engine/source_record.h"

#include "engine/scanner.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstring>

namespace corvane::engine {

// An entry takes: kind (1 byte), name length (2), the name, and for a file size and time (16).
// An entry never spans two blocks; a block that cannot hold the next one ends with its unused
// rest, which the reader knows by the recorded length.
void SourceRecord::Put(Kind kind, std::string_view name, const platform::FileStamp* stamp) {
    // Example: a file "a.txt" takes 3 + 5 + 16 = 24 bytes; a folder of the same name takes 8.
    const size_t need = 3 + name.size() + (stamp ? 16 : 0);
    if (m_blocks.empty() || m_blocks.back().used + need + 1 > kBlockSize) {
        Block block;
        // An entry larger than a whole block gets a block of its own size, so Put never writes
        // past a block's end.
        block.data = std::make_unique<char[]>(std::max(kBlockSize, need + 1));
        m_blocks.push_back(std::move(block));
    }
    Block& b = m_blocks.back();
    char* p = b.data.get() + b.used;
    p[0] = static_cast<char>(kind);
    const auto length = static_cast<std::uint16_t>(name.size());
    std::memcpy(p + 1, &length, 2);
    std::memcpy(p + 3, name.data(), name.size());
    if (stamp) {
        std::memcpy(p + 3 + name.size(), &stamp->size, 8);
        std::memcpy(p + 11 + name.size(), &stamp->lastWriteMs, 8);
    }
    b.used += need;
}

void SourceRecord::Walk(const std::string& root) {
    // The blocks are cleared first, so a second Walk replaces the first record instead of adding
    // to it.
    m_blocks.clear();
    platform::FolderReader reader(root);
    m_opened = reader.ok();
    if (!m_opened) return;
    // onPath holds the identity of each folder from the root down to the one being read, which is
    // how a link back to an ancestor is recognised.
    std::vector<platform::FolderId> onPath{reader.id()};
    std::string path = root;
    m_complete = WalkFolder(reader, path, onPath);
}

bool SourceRecord::WalkFolder(platform::FolderReader& reader, std::string& path,
                              std::vector<platform::FolderId>& onPath) {
    platform::DirEntry entry;
    while (reader.Next(entry)) {
        // Any entry that is neither a file nor Other is opened as a folder.
        if (entry.kind == platform::EntryKind::Other || PassedOver(entry.name)) continue;
        if (entry.kind == platform::EntryKind::File) {
            Put(Kind::File, entry.name, &entry.stamp);
            continue;
        }
        const size_t length = path.size();
        path += platform::kPathSeparator;
        path += entry.name;
        // The sub-reader opens the folder by its name relative to the parent reader, with the full
        // path built just before.
        platform::FolderReader sub(reader, entry.name, path);
        if (!sub.ok()) {
            Put(Kind::UnreadableFolder, entry.name, nullptr);
        } else if (std::find(onPath.begin(), onPath.end(), sub.id()) != onPath.end()) {
            Put(Kind::CycleFolder, entry.name, nullptr);
        } else {
            Put(Kind::Folder, entry.name, nullptr);
            onPath.push_back(sub.id());
            // Incomplete is written just before the folder's End, so the reader learns of it while
            // still inside that folder.
            if (!WalkFolder(sub, path, onPath)) Put(Kind::Incomplete, {}, nullptr);
            onPath.pop_back();
            Put(Kind::End, {}, nullptr);
        }
        // Cutting the path back to the parent's length lets the next sibling build its path from
        // the same string.
        path.resize(length);
    }
    return reader.complete();
}

SourceRecord::Entry SourceRecord::Reader::Next() {
    const auto& blocks = m_record.m_blocks;
    // This also passes over a block's unused rest, since the offset has reached the block's used
    // length.
    while (m_block < blocks.size() && m_offset >= blocks[m_block].used) {
        ++m_block;
        m_offset = 0;
    }
    if (m_block >= blocks.size()) return {Kind::End, {}, {}};
    const char* p = blocks[m_block].data.get() + m_offset;
    Entry entry;
    entry.kind = static_cast<Kind>(p[0]);
    std::uint16_t length = 0;
    std::memcpy(&length, p + 1, 2);
    entry.name = std::string_view(p + 3, length);
    m_offset += 3 + length;
    if (entry.kind == Kind::File) {
        std::memcpy(&entry.stamp.size, p + 3 + length, 8);
        std::memcpy(&entry.stamp.lastWriteMs, p + 11 + length, 8);
        m_offset += 16;
    }
    return entry;
}

}  // namespace corvane::engine
