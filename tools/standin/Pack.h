#pragma once
// Content packages as the stand-in serves them: a folder as a ZIP archive, the same bytes for
// the same files (sorted names, one fixed timestamp, deflated at level 6), every folder an entry
// "name/" ahead of what it holds, so that an unpacker never has to make a parent itself.

#include <string>

namespace standin {

// Writes the archive of everything under `dir` to `outZip` (complete or not at all); "" or
// one line saying what went wrong. Anything but a regular file or a folder (a symlink, a
// device, a pipe) is not packed: it fails the whole pack, named in the error.
std::string packFolder(const std::string& dir, const std::string& outZip);

// As packFolder, the archive's bytes into `*zip` (emptied on failure).
std::string packFolderToMemory(const std::string& dir, std::string* zip);

}  // namespace standin
