/*
 * Turns a folder tree into a ZIP archive through minizip, either on disk or in a string. Both
 * public functions go through writeArchive, which lists the whole tree, sorts the list by name and
 * then adds the entries one at a time. A pack to disk uses minizip's standard file functions,
 * while a pack to memory hands it a table of callbacks that all work on one MemoryFile. Errors
 * travel as strings, empty meaning success, and a later failure does not replace the first one.
 */
#include "tools/standin/Pack.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace standin {

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 6;
constexpr std::size_t kReadChunk = 65536;
// The MS-DOS folder bit; the archive says it was made on MS-DOS, so nothing in the external
// attributes reads as a Unix mode (a symlink's above all).
constexpr unsigned long kDosFolder = 0x10;
// Past this a memory archive refuses to grow (a seek far beyond the end would otherwise ask
// for that much memory at the next write).
constexpr std::uint64_t kMaxMemoryArchive = std::uint64_t{1} << 32;

struct Entry {
  std::string name;  // relative, "/"-separated; a folder's ends with "/"
  fs::path path;
  bool folder = false;
  std::uintmax_t size = 0;
};

// Goes depth first. `prefix` is the archive name of `folder`, empty at the root and ending in "/"
// below it, so file "b" in folder "a" becomes "a/b". On an error `out` keeps what was added so
// far, and the caller has to discard it.
std::string collect(const fs::path& folder, const std::string& prefix, std::vector<Entry>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return "cannot read the folder " + folder.string() + ": " + ec.message();
  // A failed increment turns the iterator into the end iterator, so the loop just stops; only the
  // check of `ec` after it tells that from a complete listing.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path path = it->path();
    const std::string name = prefix + path.filename().string();
    // Not followed: a link would bring in whatever it names.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) return "cannot read " + path.string() + ": " + ec.message();
    if (fs::is_directory(status)) {
      // Added before the descent, so an empty folder gets an entry too.
      out.push_back({name + "/", path, true, 0});
      const std::string error = collect(path, name + "/", out);
      if (!error.empty()) return error;
    } else if (fs::is_regular_file(status)) {
      const std::uintmax_t size = fs::file_size(path, ec);
      if (ec) return "cannot read " + path.string() + ": " + ec.message();
      out.push_back({name, path, false, size});
    } else {
      return "not a regular file or folder: " + path.string();
    }
  }
  if (ec) return "cannot read the folder " + folder.string() + ": " + ec.message();
  return "";
}

std::string addEntry(zipFile zip, const Entry& entry) {
  zip_fileinfo info{};
  info.tmz_date.tm_year = 2026;
  // Months count from 0 here, days from 1: this is 1 January.
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_mday = 1;
  info.external_fa = entry.folder ? kDosFolder : 0;
  // 0xffffffff itself already needs ZIP64, because the format uses that value in its 32-bit size
  // field as the mark for "see the ZIP64 field".
  const int zip64 = entry.size >= 0xffffffffu ? 1 : 0;
  const int method = entry.folder ? 0 : Z_DEFLATED;
  if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            entry.folder ? 0 : kLevel, zip64) != ZIP_OK)
    return "cannot add " + entry.name + " to the archive";
  std::string error;
  if (!entry.folder) {
    std::FILE* in = std::fopen(entry.path.c_str(), "rb");
    if (!in) {
      error = "cannot open " + entry.path.string();
    } else {
      std::vector<char> buffer(kReadChunk);
      std::size_t n = 0;
      // fread gives 0 both at the end and on an error, hence the ferror after the loop. A
      // 150000-byte file takes pieces of 65536, 65536 and 18928 bytes.
      while (error.empty() && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK)
          error = "cannot write " + entry.name + " into the archive";
      if (error.empty() && std::ferror(in)) error = "cannot read " + entry.path.string();
      std::fclose(in);
    }
  }
  // Closed after a failed read or write as well, since the entry is still open in `zip`; the
  // earlier error is kept.
  if (zipCloseFileInZip(zip) != ZIP_OK && error.empty())
    error = "cannot finish " + entry.name + " in the archive";
  return error;
}

// `name` is given to `funcs`' open (the standard file functions when null).
std::string writeArchive(const std::string& dir, const char* name, zlib_filefunc64_def* funcs) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "not a folder: " + dir;
  std::vector<Entry> entries;
  // The whole tree is listed before the archive is created, so an unreadable or unsupported item
  // fails the pack before any output exists.
  std::string error = collect(dir, "", entries);
  if (!error.empty()) return error;
  // Byte order, and a folder's "x/" is a prefix of its files' names: it comes first.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  zipFile zip = zipOpen2_64(name, APPEND_STATUS_CREATE, nullptr, funcs);
  if (!zip) return std::string("cannot create the archive ") + name;
  for (const Entry& entry : entries) {
    error = addEntry(zip, entry);
    if (!error.empty()) break;
  }
  // Needed after a failed entry too: it releases the handle. On success it also writes the central
  // directory.
  if (zipClose(zip, nullptr) != ZIP_OK && error.empty())
    error = std::string("cannot finish the archive ") + name;
  return error;
}

// A read and write position over a string owned by someone else. `pos` may lie past the end after
// a seek; a read there gives nothing, and a write fills the gap with zero bytes.
struct MemoryFile {
  std::string* data;
  std::uint64_t pos = 0;
};

// `opaque` is the last member of the function table, the MemoryFile; returned here, it comes back
// as `stream` in the other callbacks.
voidpf memoryOpen(voidpf opaque, const void*, int) { return opaque; }

uLong memoryRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  if (f->pos >= f->data->size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(size, f->data->size() - f->pos);
  std::memcpy(buf, f->data->data() + f->pos, n);
  f->pos += n;
  return static_cast<uLong>(n);
}

// Overwrites in place and grows only when needed: with 10 bytes held, 3 written at 4 leave the
// size at 10, and 5 written at 8 make it 13. A return of 0 differs from the size asked for, which
// minizip takes as a failed write.
uLong memoryWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  if (f->pos + size > kMaxMemoryArchive) return 0;
  if (f->pos + size > f->data->size()) f->data->resize(f->pos + size);
  std::memcpy(f->data->data() + f->pos, buf, size);
  f->pos += size;
  return size;
}

ZPOS64_T memoryTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->pos; }

long memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* f = static_cast<MemoryFile*>(stream);
  std::uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    base = f->pos;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    base = f->data->size();
  else if (origin != ZLIB_FILEFUNC_SEEK_SET)
    return -1;
  // `offset` is tested alone first, so that the sum in the second test cannot wrap round.
  if (offset > kMaxMemoryArchive || base + offset > kMaxMemoryArchive) return -1;
  f->pos = base + offset;
  return 0;
}

int memoryClose(voidpf, voidpf) { return 0; }
int memoryError(voidpf, voidpf) { return 0; }

}  // namespace

std::string packFolder(const std::string& dir, const std::string& outZip) {
  // Beside the target until whole, so that no reader ever sees half an archive.
  const std::string part = outZip + ".part";
  std::string error = writeArchive(dir, part.c_str(), nullptr);
  std::error_code ec;
  if (error.empty()) {
    // On POSIX a rename replaces an existing target in one step.
    fs::rename(part, outZip, ec);
    if (ec) error = "cannot write " + outZip + ": " + ec.message();
  }
  if (!error.empty()) fs::remove(part, ec);
  return error;
}

// The string and the MemoryFile live on this stack frame, which is enough because writeArchive
// closes the archive before it returns. The name "(memory)" only serves the error texts, as
// memoryOpen ignores it.
std::string packFolderToMemory(const std::string& dir, std::string* zip) {
  if (!zip) return "no place for the archive";
  std::string data;
  MemoryFile file{&data};
  zlib_filefunc64_def funcs{memoryOpen, memoryRead, memoryWrite, memoryTell,
                            memorySeek, memoryClose, memoryError, &file};
  const std::string error = writeArchive(dir, "(memory)", &funcs);
  if (error.empty())
    *zip = std::move(data);
  else
    zip->clear();
  return error;
}

}  // namespace standin
