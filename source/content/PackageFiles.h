#pragma once
// The files of a content package: checking a downloaded archive, unpacking it into a staging
// folder of the storage path, and putting the unpacked tree in place in one rename.
//
// "package" in the storage path is a symbolic link (relative target) to the tree in place,
// "package.tree.HEX.XXXXXX", HEX being the lower-case hex of the package's code. A tree is
// unpacked into "package.staging.XXXXXX" and renamed to its tree name once it is complete, then a
// new link is renamed over "package": a kill at any point leaves "package" naming a complete
// tree (or nothing, before the first one), and sweepLeftovers clears what the kill left.
//
// Everything unpacked is written through descriptors opened beneath the staging folder, never
// following a symbolic link, so no archive (and no link planted in the staging folder) can
// write outside it. Folders are made 0700 and files 0600, whatever the archive or the umask say.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace content {

inline constexpr const char* kTempPackageName = "lumaret-update-temp-package.zip";
inline constexpr std::size_t kMaxEntryNameBytes = 511;
inline constexpr std::size_t kCopyChunkBytes = 4194304;

// Why an archive entry name is refused, or "" when it may be unpacked: empty, longer than 511
// bytes (never cut), absolute ("/x"), a drive ("C:..."), a backslash anywhere, a NUL or other
// control byte, or a "." / ".." component... ("a/./b" and "a//b" refused too: one spelling per
// path). A name ending with "/" is a folder.
std::string entryNameProblem(std::string_view name);

// Lower-case hex SHA-256 of the file, "" when it cannot be read.
std::string sha256OfFile(const std::string& path);

// A downloaded package is usable: its size equals `size` and its SHA-256 equals `sha256` when
// those are given, and it opens as a ZIP archive (global info readable). `error` gets one line.
bool verifyPackage(const std::string& path, std::optional<std::uint64_t> size,
                   const std::optional<std::string>& sha256, std::string* error);

struct UnpackOptions {
  // Every write of entry data goes through this; false = the write failed (tests: disk full).
  std::function<bool(int fd, const char* data, std::size_t size)> write;  // empty: write(2) loop
  const std::atomic<bool>* cancel = nullptr;  // set: stop at the next chunk, fail, clean up
};

struct UnpackResult {
  bool ok = false;
  std::string error;        // one line naming the entry and the reason
  std::string stagingDir;   // S + "package.staging.XXXXXX/" on success; removed on failure
  std::size_t files = 0;    // entries written (files and folders)
  std::uint64_t bytes = 0;
};

// Extracts the archive into a new staging folder of S. Refuses (fails, staging removed): bad
// names, symlink entries (Unix mode in the external attributes, S_IFLNK), a file whose folder
// entry did not come first (no parent folders are made for a file entry; exists in staging
// as a folder = fine), a file over an existing folder or vice versa, a file listed twice, a
// CRC mismatch, data shorter or longer than the entry's size, a read error, a failing write,
// cancel. Copies in chunks of up to kCopyChunkBytes. fsyncs files and folders before returning
// ok.
UnpackResult unpackToStaging(const std::string& zipPath, const std::string& storagePath,
                             const UnpackOptions& options = {});

// Puts the staged tree in place in one rename: renames staging to the tree name for `code`,
// makes a new symlink beside, renames it over S + "package". `oldTree` gets the folder that
// "package" named before (S + "package.tree.…/", to delete later), "" when none or when the
// link named something that is not a tree of ours. False with `error` and nothing changed in
// "package" on failure (the staged tree is then removed).
bool swapIn(const std::string& storagePath, const std::string& stagingDir, const std::string& code,
            std::string* oldTree, std::string* error);

// The code of the tree "package" names now; nullopt when there is no package in place.
std::optional<std::string> codeInPlace(const std::string& storagePath);

// Removes leftovers of interrupted work: staging folders, trees "package" does not name,
// "*.part" of the temp package. Never the tree in place, never the temp package, never any
// other file of S (user data lives there), never a staging folder this process is still
// filling or has not swapped in yet. Safe to call at any time on the main thread. Logs one
// line when it removed anything.
void sweepLeftovers(const std::string& storagePath);

// Removes a folder tree (or a file, or a link) without following symlinks; true when it is
// gone.
bool removeTree(const std::string& path);

}  // namespace content
