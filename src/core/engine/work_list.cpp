/*
 * Implements the engine's work lists. IndexedSlots keeps a list's items as slots in insertion
 * order and, when indexed, an open-addressing table whose buckets hold the head and tail of a
 * doubly linked chain of slots sharing a key, so duplicate keys are allowed. The derived list
 * supplies the hash, SameKey and Line. PathList stores whole paths, FileList stores names under
 * interned folder texts, and PairList stores paths as shared root pairs plus a common tail; slots
 * point into the list's m_text until Clear.
 */
#include "engine/work_list.h"

#include "platform/paths.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace corvane::engine {

namespace detail {

// Finds the bucket whose chain holds this slot's key, comparing keys through the derived list's
// SameKey.
template <class List, class Slot>
size_t IndexedSlots<List, Slot>::BucketOfSlot(size_t slot) const {
    const List& list = static_cast<const List&>(*this);
    const Slot& s = m_slots[slot];
    return BucketWith(s.hash, [&](const Slot& other) { return list.SameKey(other, s); });
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::Rehash(size_t minimumKeys) {
    // The table size is a power of two, at least 16 and more than twice the keys: 10 keys give 32
    // buckets. Tombstones are dropped, and live slots are relinked in slot order, which keeps
    // every chain ascending.
    size_t size = 16;
    while (size < minimumKeys * 2 + 2) size *= 2;
    m_buckets.assign(size, Bucket{});
    m_bucketsUsed = 0;
    m_keys = 0;
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        Slot& s = m_slots[slot];
        if (s.next == kDead) continue;
        s.next = s.prev = kEmpty;
        Link(slot);
    }
}

// Appends the slot to the chain of its key; slots are linked in ascending order, because a
// slot is linked when it is added and every later slot has a higher number.
template <class List, class Slot>
void IndexedSlots<List, Slot>::Link(size_t slot) {
    Slot& s = m_slots[slot];
    const size_t found = BucketOfSlot(slot);
    if (found != npos) {
        Bucket& bucket = m_buckets[found];
        m_slots[static_cast<size_t>(bucket.tail)].next = static_cast<std::int32_t>(slot);
        s.prev = bucket.tail;
        bucket.tail = static_cast<std::int32_t>(slot);
        return;
    }
    // A new key takes the first bucket on its probe sequence that is empty or a tombstone
    // (negative head); reusing a tombstone does not raise m_bucketsUsed.
    const size_t mask = m_buckets.size() - 1;
    size_t i = s.hash & mask;
    while (m_buckets[i].head >= 0) i = (i + 1) & mask;
    if (m_buckets[i].head == kEmpty) ++m_bucketsUsed;
    m_buckets[i] = {static_cast<std::int32_t>(slot), static_cast<std::int32_t>(slot)};
    ++m_keys;
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::Unlink(size_t slot) {
    Slot& s = m_slots[slot];
    const size_t found = BucketOfSlot(slot);
    assert(found != npos);
    Bucket& bucket = m_buckets[found];
    // Detaches the slot from its chain; head or tail moves on when the slot stood at either end.
    if (s.prev >= 0) m_slots[static_cast<size_t>(s.prev)].next = s.next;
    if (s.next >= 0) m_slots[static_cast<size_t>(s.next)].prev = s.prev;
    if (bucket.head == static_cast<std::int32_t>(slot)) bucket.head = s.next;
    if (bucket.tail == static_cast<std::int32_t>(slot)) bucket.tail = s.prev;
    // An emptied bucket becomes a tombstone rather than empty, so probes for keys placed beyond it
    // still reach them; it keeps counting in m_bucketsUsed until the next Rehash.
    if (bucket.head < 0) {
        bucket.head = bucket.tail = kDeleted;
        --m_keys;
    }
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::Append(const Slot& slot, const platform::FileStamp& stamp) {
    m_slots.push_back(slot);
    m_slots.back().next = m_slots.back().prev = kEmpty;
    if (m_stamped) m_stamps.push_back(stamp);
    ++m_live;
    if (!m_indexed) return;
    // Buckets in use, tombstones included, stay at most half the table: with 16 buckets and 8
    // used, the next key rehashes. Rehash relinks the slot just pushed, and the first Append of an
    // indexed list builds the table this way from zero buckets.
    if ((m_bucketsUsed + 1) * 2 > m_buckets.size())
        Rehash(m_keys + 1);
    else
        Link(m_slots.size() - 1);
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::PopBack() {
    m_slots.pop_back();
    if (m_stamped) m_stamps.pop_back();
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::Remove(size_t slot) {
    assert(Holds(slot));
    // Unlink needs the slot's key and links, so it runs before the slot is marked dead.
    if (m_indexed) Unlink(slot);
    m_slots[slot].next = kDead;
    --m_live;
    // Slots at the end that hold nothing go at once, so removing from the end stays cheap.
    while (!m_slots.empty() && m_slots.back().next == kDead) PopBack();
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::RemoveLast() {
    // Since trailing dead slots are always popped, the last slot is live whenever any slot is.
    if (m_live == 0) return;
    Remove(m_slots.size() - 1);
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::ClearSlots() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_stamps.clear();
    m_stamps.shrink_to_fit();
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_live = m_bucketsUsed = m_keys = 0;
}

template <class List, class Slot>
void IndexedSlots<List, Slot>::Compact() {
    // Copies the live slots in order into new containers, so slot numbers change; the chains are
    // then rebuilt from scratch by Rehash.
    if (IsCompact()) return;
    std::deque<Slot> slots;
    std::deque<platform::FileStamp> stamps;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].next == kDead) continue;
        slots.push_back(m_slots[i]);
        if (m_stamped) stamps.push_back(m_stamps[i]);
    }
    m_slots.swap(slots);
    m_stamps.swap(stamps);
    if (m_indexed) Rehash(m_keys);
}

// One line per live slot, in slot order, as the derived list writes it.
template <class List, class Slot>
std::vector<std::string> IndexedSlots<List, Slot>::Lines() const {
    const List& list = static_cast<const List&>(*this);
    std::vector<std::string> lines;
    lines.reserve(m_live);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].next != kDead) lines.emplace_back(list.Line(i));
    return lines;
}

}  // namespace detail

// Explicit instantiations, since the template members are defined here and not in the header.
template class detail::IndexedSlots<PathList, detail::PathSlot>;
template class detail::IndexedSlots<FileList, detail::FileSlot>;

// Hashes platform::PathKey of the path rather than its raw text, and folds the hash to 32 bits by
// XORing its high half into the low half.
std::uint32_t PathList::HashOf(std::string_view path) {
    const size_t h = std::hash<std::string>{}(platform::PathKey(path));
    return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

bool PathList::SameKey(const detail::PathSlot& a, const detail::PathSlot& b) const {
    return platform::PathsEqual(Text(a), Text(b));
}

void PathList::Add(std::string_view path, const platform::FileStamp& stamp) {
    const std::string_view text = m_text.Store(path);
    // The hash is computed only when the list is indexed; unindexed slots carry 0.
    Append({text.data(), static_cast<std::uint32_t>(text.size()), IsIndexed() ? HashOf(path) : 0u,
            kEmpty, kEmpty},
           stamp);
}

size_t PathList::Find(std::string_view path) const {
    assert(IsIndexed());
    // Uses the same hash as Add and the PathsEqual comparison of SameKey, so it finds what Add
    // linked.
    return FirstWith(HashOf(path), [&](const detail::PathSlot& s) {
        return platform::PathsEqual(Text(s), path);
    });
}

void PathList::Clear() {
    ClearSlots();
    m_text.Clear();
}

std::uint32_t FileList::TextHash(std::string_view text) {
    const size_t h = std::hash<std::string>{}(platform::PathKey(text));
    return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

// The folder part keeps its trailing separator: with / as separator, "a/b/c.txt" splits into
// "a/b/" and "c.txt"; a path without a separator gives folder "" and the whole path as its name.
void FileList::Split(std::string_view path, std::string_view& folder, std::string_view& name) {
    const size_t cut = path.find_last_of(platform::kPathSeparator);
    const size_t at = cut == std::string_view::npos ? 0 : cut + 1;
    folder = path.substr(0, at);
    name = path.substr(at);
}

// Linear probing in a table of folder numbers where -1 is empty; folders are never removed, so the
// first empty bucket ends the search.
size_t FileList::LookUpFolder(std::string_view text, std::uint32_t hash) const {
    if (m_folderIndex.empty()) return npos;
    const size_t mask = m_folderIndex.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::int32_t folder = m_folderIndex[i];
        if (folder < 0) return npos;
        const FolderText& f = m_folders[static_cast<size_t>(folder)];
        if (f.hash == hash && platform::PathsEqual(f.text, text))
            return static_cast<size_t>(folder);
    }
}

void FileList::IndexFolder(size_t folder) {
    const size_t mask = m_folderIndex.size() - 1;
    size_t i = m_folders[folder].hash & mask;
    while (m_folderIndex[i] >= 0) i = (i + 1) & mask;
    m_folderIndex[i] = static_cast<std::int32_t>(folder);
}

size_t FileList::FolderOfText(std::string_view text) {
    const std::uint32_t hash = TextHash(text);
    const size_t known = LookUpFolder(text, hash);
    if (known != npos) return known;
    m_folders.push_back({m_text.Store(text), hash});
    // The table is kept more than half empty: the ninth folder in a 16-bucket table doubles it to
    // 32 and reindexes every folder.
    if (m_folders.size() * 2 > m_folderIndex.size()) {
        m_folderIndex.assign(std::max<size_t>(16, m_folderIndex.size() * 2), -1);
        for (size_t f = 0; f < m_folders.size(); ++f) IndexFolder(f);
    } else {
        IndexFolder(m_folders.size() - 1);
    }
    return m_folders.size() - 1;
}

// Adds the separator so the text matches the folder part that Split produces.
size_t FileList::Folder(std::string_view folder) {
    std::string text(folder);
    text += platform::kPathSeparator;
    return FolderOfText(text);
}

size_t FileList::KnownFolder(std::string_view folder) const {
    std::string text(folder);
    text += platform::kPathSeparator;
    return LookUpFolder(text, TextHash(text));
}

// Mixes the interned folder's hash with the name's, so the same name in different folders gets
// different hashes.
std::uint32_t FileList::HashOf(size_t folder, std::string_view name) const {
    return (m_folders[folder].hash * 0x9E3779B1u) ^ TextHash(name);
}

bool FileList::SameKey(const detail::FileSlot& a, const detail::FileSlot& b) const {
    return a.folder == b.folder && platform::PathsEqual(Name(a), Name(b));
}

void FileList::Add(size_t folder, std::string_view name, const platform::FileStamp& stamp) {
    const std::string_view text = m_text.Store(name);
    Append({text.data(), static_cast<std::uint32_t>(text.size()),
            static_cast<std::uint32_t>(folder), HashOf(folder, name), kEmpty, kEmpty},
           stamp);
}

void FileList::Add(std::string_view path, const platform::FileStamp& stamp) {
    std::string_view folder, name;
    Split(path, folder, name);
    Add(FolderOfText(folder), name, stamp);
}

size_t FileList::Find(size_t folder, std::string_view name) const {
    if (folder == npos) return npos;
    return FirstWith(HashOf(folder, name), [&](const detail::FileSlot& s) {
        return s.folder == folder && platform::PathsEqual(Name(s), name);
    });
}

// Does not intern the folder, so looking up a path in an unknown folder leaves the list unchanged
// and returns npos.
size_t FileList::Find(std::string_view path) const {
    std::string_view folder, name;
    Split(path, folder, name);
    return Find(LookUpFolder(folder, TextHash(folder)), name);
}

// The folder text ends with a separator, so appending the name gives the full path.
std::string FileList::Line(size_t slot) const {
    const detail::FileSlot& s = m_slots[slot];
    const std::string_view folder = m_folders[s.folder].text;
    std::string path;
    path.reserve(folder.size() + s.nameSize);
    path.append(folder).append(s.name, s.nameSize);
    return path;
}

void FileList::Clear() {
    ClearSlots();
    m_folders.clear();
    m_folders.shrink_to_fit();
    m_folderIndex.clear();
    m_folderIndex.shrink_to_fit();
    m_text.Clear();
}

void PairList::Add(std::string_view from, std::string_view to, std::uint64_t size) {
    // The tail is at most the last name: the folders of a walk's pairs then stand once among
    // the roots, shared by the run of pairs in that folder, however deep it lies.
    const size_t cut = from.find_last_of(platform::kPathSeparator);
    // Example: "s/docs/a.txt" to "t/docs/a.txt" shares the tail "a.txt", with roots "s/docs/" and
    // "t/docs/"; "s/a.txt" to "t/b.txt" shares only ".txt", with roots "s/a" and "t/b".
    const size_t name = cut == std::string_view::npos ? from.size() : from.size() - cut - 1;
    size_t common = 0;
    while (common < name && common < to.size() &&
           from[from.size() - 1 - common] == to[to.size() - 1 - common])
        ++common;
    const std::string_view fromRoot = from.substr(0, from.size() - common);
    const std::string_view toRoot = to.substr(0, to.size() - common);
    // Roots are compared only with the last pair's, so sharing holds for consecutive pairs in the
    // same folders.
    if (m_roots.empty() || m_roots.back().from != fromRoot || m_roots.back().to != toRoot)
        m_roots.push_back({m_text.Store(fromRoot), m_text.Store(toRoot)});
    const std::string_view tail = m_text.Store(from.substr(from.size() - common));
    // The pair keeps its tail, the index of its roots and the size given.
    m_pairs.push_back({tail.data(), static_cast<std::uint32_t>(tail.size()),
                       static_cast<std::uint32_t>(m_roots.size() - 1), size});
}

std::string PairList::From(size_t index) const {
    const Pair& p = m_pairs[index];
    std::string path(m_roots[p.roots].from);
    path.append(p.tail, p.tailSize);
    return path;
}

std::string PairList::To(size_t index) const {
    const Pair& p = m_pairs[index];
    std::string path(m_roots[p.roots].to);
    path.append(p.tail, p.tailSize);
    return path;
}

void PairList::Clear() {
    m_pairs.clear();
    m_pairs.shrink_to_fit();
    m_roots.clear();
    m_roots.shrink_to_fit();
    m_text.Clear();
}

std::vector<std::string> PairList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(m_pairs.size());
    for (size_t i = 0; i < m_pairs.size(); ++i) lines.push_back(PairText(From(i), To(i)));
    return lines;
}

std::string PairText(std::string_view from, std::string_view to) {
    std::string line;
    line.reserve(from.size() + kPairSeparator.size() + to.size());
    line.append(from).append(kPairSeparator).append(to);
    return line;
}

void SplitPair(std::string_view line, std::string& left, std::string& right) {
    const size_t at = line.find(kPairSeparator);
    // A line without the separator gives an empty left and, as right, the text after its first
    // three characters (empty for three characters or fewer).
    if (at == std::string_view::npos) {
        left.clear();
        right.assign(line.size() > 3 ? line.substr(3) : std::string_view());
        return;
    }
    left.assign(line.substr(0, at));
    right.assign(line.substr(at + kPairSeparator.size()));
}

}  // namespace corvane::engine
