// Telling files apart by what they are, not by their names: the identity a
// page search records, so that a run writes only the file it judged.
#pragma once

#include <cstdint>

namespace sorvane {

// A file as the file system knows it, whatever name it is reached by: device
// and inode on POSIX, volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A page as a folder search found it: the file, and the folder it lay in.
// A run writes the page only while its name still leads to that file in that
// very folder.
struct FoundFile {
    FileIdentity file;
    FileIdentity folder;
    bool operator==(const FoundFile&) const = default;
};

}  // namespace sorvane
