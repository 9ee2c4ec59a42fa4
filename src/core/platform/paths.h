#pragma once

#include <string>
#include <string_view>

namespace corvane::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// folder + one separator + name. A folder that already ends in a separator gets no second one.
std::string JoinPath(std::string_view folder, std::string_view name);

// Drops one trailing separator: "D:\" becomes "D:", "/data/" becomes "/data", "/" becomes "".
// The walks do this to every root they are given, so every list spells a path the same way.
std::string DropTrailingSeparator(std::string_view path);

// The platform's path comparison: ordinal and case-insensitive on Windows, byte-exact elsewhere.
bool PathsEqual(std::string_view a, std::string_view b);

// A key for hashing paths: PathKey(a) == PathKey(b) exactly when PathsEqual(a, b).
std::string PathKey(std::string_view path);

// Whether a folder chosen in a tree can be a task's source or target
// (Windows: it contains a backslash; elsewhere: it is an absolute path).
bool IsQualifiedFolder(std::string_view path);

// The order of the names in a folder, as the lists show them: by name without regard to the
// letter case of ASCII letters (compared as capitals, as NTFS keeps its folders, so "_" follows
// the letters), and names equal that way by their exact bytes ("a" < "B" < "b").
bool NameLess(std::string_view a, std::string_view b);

// The path as the file system reaches it: the longest part of it that exists is resolved with
// every link in it (and "." and ".." folded), the rest is appended as it stands, with "." and
// ".." folded by name. A relative path is taken from the current folder. No trailing separator
// (the root folder on POSIX is ""). Never throws; what cannot be resolved is kept as spelled.
std::string ResolvedPath(std::string_view path);

// How two folders lie to each other, after both are resolved (ResolvedPath) and compared with
// the platform's case rule.
enum class FolderRelation {
    Apart,
    Same,
    FirstInsideSecond,
    SecondInsideFirst,
};
FolderRelation RelateFolders(std::string_view first, std::string_view second);

// The same folder, or one inside the other: a job that reads one and writes the other would
// change what it reads (a mirror into a sub-folder of its source nests itself at every run; a
// source inside its target is deleted with the target's extra files).
bool FoldersOverlap(std::string_view a, std::string_view b);

// Whether `path` is `folder` itself or lies inside it, by spelling (no links resolved), with the
// platform's case rule. A root folder given without its separator ("" on POSIX) holds every
// absolute path.
bool PathWithin(std::string_view path, std::string_view folder);

// The part after the last separator ("" when the path ends in one).
std::string_view FileName(std::string_view path);

// The part before the last separator ("" when there is none).
std::string_view ParentFolder(std::string_view path);

}  // namespace corvane::platform
