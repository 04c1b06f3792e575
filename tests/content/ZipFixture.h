#pragma once
// Archives made for a test with minizip's writer, including the kinds no packer of ours would
// make: any raw name, Unix modes (symbolic links among them) in the external attributes, a
// wrong CRC.

#include <sys/stat.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;                    // "dir/" for a folder
  std::string data;                    // a link's target for a symbolic link
  std::optional<std::uint32_t> mode;   // full Unix mode (S_IFREG | 0644 ...): made on a Unix host
  bool badCrc = false;                 // stored, with a CRC that does not match the data
  std::optional<std::uint64_t> declaredSize;  // stored, the right CRC, this size in the directory
};

inline Entry entry(const std::string& name, const std::string& data, std::optional<std::uint32_t> mode) {
  Entry e;
  e.name = name;
  e.data = data;
  e.mode = mode;
  return e;
}
inline Entry folder(const std::string& name, std::uint32_t mode = S_IFDIR | 0777) { return entry(name, "", mode); }
inline Entry file(const std::string& name, const std::string& data, std::uint32_t mode = S_IFREG | 0644) {
  return entry(name, data, mode);
}
inline Entry symlink(const std::string& name, const std::string& target) { return entry(name, target, S_IFLNK | 0777); }
inline Entry badCrc(const std::string& name, const std::string& data) {
  Entry e = file(name, data);
  e.badCrc = true;
  return e;
}
inline Entry declaredSize(const std::string& name, const std::string& data, std::uint64_t size) {
  Entry e = file(name, data);
  e.declaredSize = size;
  return e;
}

// The archive's CRC-32, worked out here (zlib's own is not linked into the tests).
inline std::uint32_t crc32Of(const std::string& data) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes the archive; false when minizip's writer refused something.
inline bool writeZip(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    info.tmz_date = {0, 0, 12, 1, 0, 2024};
    // "Version made by": host 3 (Unix) carries the mode in the high 16 bits.
    const uLong madeBy = e.mode ? (3u << 8) | 20u : 20u;
    if (e.mode) info.external_fa = uLong(*e.mode) << 16;
    const bool stored = e.badCrc || e.declaredSize;
    const int method = stored ? 0 : Z_DEFLATED;
    const int raw = stored ? 1 : 0;
    ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       Z_DEFAULT_COMPRESSION, raw, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0) == ZIP_OK;
    if (ok && !e.data.empty()) ok = zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
    if (ok && stored) {
      const uLong crc = crc32Of(e.data);
      ok = zipCloseFileInZipRaw64(zip, e.declaredSize.value_or(e.data.size()), e.badCrc ? crc ^ 0x5a5a5a5au : crc) == ZIP_OK;
    } else if (ok) {
      ok = zipCloseFileInZip(zip) == ZIP_OK;
    }
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The file's bytes ("" when unreadable).
inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "";
  std::string bytes(std::size_t(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  return in ? bytes : "";
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return bool(out.flush());
}

}  // namespace ziptest
