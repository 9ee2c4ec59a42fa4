#pragma once

#include "engine/text_arena.h"
#include "platform/walk.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::engine {

namespace detail {

// The slots of an ordered list's lines and, on an indexed list, a hash index from a line's key
// to the chain of its lines in list order, so that a find and a removal cost O(1) on average
// however long the list is. A removed line leaves an empty slot until Compact(); on a compact
// list the slot of a line is its index.
//
// `List` derives from this class; it says what a line's key is (SameKey: whether two slots'
// lines have one key) and gives a line's text (Line). `Slot` is its record of a line, with the
// key's hash and the chain links `next` and `prev`.
template <class List, class Slot>
class IndexedSlots {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    IndexedSlots(const IndexedSlots&) = delete;
    IndexedSlots& operator=(const IndexedSlots&) = delete;

    // Number of lines.
    size_t Count() const { return m_live; }
    bool Empty() const { return m_live == 0; }
    // Removes the line in a slot; that one line only.
    void Remove(size_t slot);
    // Removes the last line.
    void RemoveLast();
    // Closes the gaps that removed lines left, so that slots are indexes again.
    void Compact();
    bool IsCompact() const { return m_slots.size() == m_live; }

    size_t SlotCount() const { return m_slots.size(); }
    bool Holds(size_t slot) const { return slot < m_slots.size() && m_slots[slot].next != kDead; }
    // The stamp of a line of a stamped list.
    const platform::FileStamp& Stamp(size_t slot) const { return m_stamps[slot]; }

    // The lines in list order.
    std::vector<std::string> Lines() const;

protected:
    static constexpr std::int32_t kEmpty = -1;    // bucket: never used; chain: no neighbour
    static constexpr std::int32_t kDeleted = -2;  // bucket: its key's lines are all gone
    static constexpr std::int32_t kDead = -3;     // slot: its line was removed

    IndexedSlots(bool indexed, bool stamped) : m_indexed(indexed), m_stamped(stamped) {}
    ~IndexedSlots() = default;

    // Appends a line's slot (its chain links are set here), with its stamp on a stamped list.
    void Append(const Slot& slot, const platform::FileStamp& stamp);
    // The slot of the first line whose key has `hash` and satisfies `matches(const Slot&)`;
    // npos when there is none.
    template <class Matches>
    size_t FirstWith(std::uint32_t hash, const Matches& matches) const {
        const size_t bucket = BucketWith(hash, matches);
        return bucket == npos ? npos : static_cast<size_t>(m_buckets[bucket].head);
    }
    // Empties the slots and the index and gives their memory back.
    void ClearSlots();
    bool IsIndexed() const { return m_indexed; }

    std::deque<Slot> m_slots;

private:
    struct Bucket {
        std::int32_t head = kEmpty;  // first line with this key; kEmpty or kDeleted
        std::int32_t tail = kEmpty;
    };

    template <class Matches>
    size_t BucketWith(std::uint32_t hash, const Matches& matches) const {
        if (m_buckets.empty()) return npos;
        const size_t mask = m_buckets.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Bucket& bucket = m_buckets[i];
            if (bucket.head == kEmpty) return npos;
            if (bucket.head == kDeleted) continue;
            const Slot& head = m_slots[static_cast<size_t>(bucket.head)];
            if (head.hash == hash && matches(head)) return i;
        }
    }
    size_t BucketOfSlot(size_t slot) const;
    void Link(size_t slot);
    void Unlink(size_t slot);
    void Rehash(size_t minimumKeys);
    void PopBack();

    bool m_indexed;
    bool m_stamped;
    std::deque<platform::FileStamp> m_stamps;
    std::vector<Bucket> m_buckets;
    size_t m_live = 0;
    size_t m_bucketsUsed = 0;  // occupied or deleted
    size_t m_keys = 0;         // occupied
};

struct PathSlot {
    const char* text;
    std::uint32_t size;
    std::uint32_t hash;
    std::int32_t next;  // the next line with the same key, kEmpty, or kDead
    std::int32_t prev;
};

struct FileSlot {
    const char* name;
    std::uint32_t nameSize;
    std::uint32_t folder;
    std::uint32_t hash;
    std::int32_t next;  // the next line of the same file, kEmpty, or kDead
    std::int32_t prev;
};

}  // namespace detail

// An ordered list of paths: lines are added at the end, duplicates are allowed, and a find
// gives the first line equal to a path under the platform's path comparison (PathsEqual).
// An indexed list keeps a hash index (comparison key -> its lines, in list order), so a find
// and a removal cost O(1) on average however long the list is.
//
// Lines live in slots. A removed line leaves an empty slot until Compact(); on a compact list
// the slot of a line is its index. Find() and Remove() work on slots, Line() reads one.
class PathList : public detail::IndexedSlots<PathList, detail::PathSlot> {
public:
    // `indexed`: finds are possible. `stamped`: a file stamp is kept beside each line.
    explicit PathList(bool indexed = false, bool stamped = false)
        : IndexedSlots(indexed, stamped) {}

    // Appends a line, with its stamp on a stamped list.
    void Add(std::string_view path, const platform::FileStamp& stamp = {});
    // The slot of the first line equal to `path`; npos when there is none. Indexed lists only.
    size_t Find(std::string_view path) const;
    void Clear();

    std::string_view Line(size_t slot) const { return Text(m_slots[slot]); }

private:
    friend class detail::IndexedSlots<PathList, detail::PathSlot>;
    static std::string_view Text(const detail::PathSlot& s) { return {s.text, s.size}; }
    static std::uint32_t HashOf(std::string_view path);
    bool SameKey(const detail::PathSlot& a, const detail::PathSlot& b) const;

    TextArena m_text;
};

// An ordered, indexed list of file paths with a stamp beside each, kept as folder and name: the
// text of a folder is stored once however many files of it the list holds, so a deep tree does
// not cost its depth per file. It offers PathList's operations (Line builds the path), and
// besides them works by folder: a walk takes a folder's number once (Folder, KnownFolder) and
// then adds and finds the files in it by name alone, without building or hashing full paths.
class FileList : public detail::IndexedSlots<FileList, detail::FileSlot> {
public:
    FileList() : IndexedSlots(true, true) {}

    // The number of a folder (a path without its trailing separator), made when it is new.
    size_t Folder(std::string_view folder);
    // The number of a folder that the list has met; npos when it has not.
    size_t KnownFolder(std::string_view folder) const;
    // Appends a file by folder number and name.
    void Add(size_t folder, std::string_view name, const platform::FileStamp& stamp = {});
    // Appends a file by its full path.
    void Add(std::string_view path, const platform::FileStamp& stamp = {});
    // The slot of the first line for the file; npos when there is none.
    size_t Find(size_t folder, std::string_view name) const;
    size_t Find(std::string_view path) const;
    void Clear();

    // The full path of a line.
    std::string Line(size_t slot) const;

private:
    friend class detail::IndexedSlots<FileList, detail::FileSlot>;
    struct FolderText {
        std::string_view text;  // with its trailing separator, if the path had one
        std::uint32_t hash;
    };

    static std::string_view Name(const detail::FileSlot& s) { return {s.name, s.nameSize}; }
    // Splits a path into its folder text (up to and with the last separator) and name.
    static void Split(std::string_view path, std::string_view& folder, std::string_view& name);
    static std::uint32_t TextHash(std::string_view text);
    size_t LookUpFolder(std::string_view text, std::uint32_t hash) const;
    size_t FolderOfText(std::string_view text);
    void IndexFolder(size_t folder);
    std::uint32_t HashOf(size_t folder, std::string_view name) const;
    bool SameKey(const detail::FileSlot& a, const detail::FileSlot& b) const;

    TextArena m_text;
    std::vector<FolderText> m_folders;
    std::vector<std::int32_t> m_folderIndex;  // open addressing; -1 empty
};

extern template class detail::IndexedSlots<PathList, detail::PathSlot>;
extern template class detail::IndexedSlots<FileList, detail::FileSlot>;

// An ordered list of file pairs (from path, to path), kept as two paths; the text form
// "from -> to" exists only for display (PairText) and for SplitPair. Each pair keeps its last
// name (the part of it that both paths end with) and its roots, the folders before it; the pairs
// of one folder share their roots, kept once per run of pairs with the same roots.
class PairList {
public:
    PairList() = default;
    PairList(const PairList&) = delete;
    PairList& operator=(const PairList&) = delete;

    // `size` is the from file's size when it was collected; the execution counts its progress
    // with it.
    void Add(std::string_view from, std::string_view to, std::uint64_t size = 0);
    size_t Count() const { return m_pairs.size(); }
    bool Empty() const { return m_pairs.empty(); }
    std::string From(size_t index) const;
    std::string To(size_t index) const;
    std::uint64_t Size(size_t index) const { return m_pairs[index].size; }
    void Clear();

    // The pair lines in list order.
    std::vector<std::string> Lines() const;

private:
    struct Roots {
        std::string_view from;
        std::string_view to;
    };
    struct Pair {
        const char* tail;
        std::uint32_t tailSize;
        std::uint32_t roots;
        std::uint64_t size;
    };
    TextArena m_text;
    std::vector<Roots> m_roots;
    std::deque<Pair> m_pairs;
};

// The separator of a pair line.
inline constexpr std::string_view kPairSeparator = " -> ";

// The text form of a pair: from + " -> " + to.
std::string PairText(std::string_view from, std::string_view to);

// Takes a pair line apart at its first " -> ". A line without the separator gives an empty
// `left` and, as `right`, the line without its first three characters.
void SplitPair(std::string_view line, std::string& left, std::string& right);

}  // namespace corvane::engine
