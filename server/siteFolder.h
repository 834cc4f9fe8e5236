// The served folder as the preview server reads it: what a request's names
// lead to, never anything outside the folder.
//
// The names are walked one at a time from the open folder, each looked at
// before it is opened and opened without following a link (so a folder
// swapped for a link between the two is refused, not followed). A symbolic
// link met on the way is read and its target walked the same way from the
// folder it lies in: a link that stays inside the served folder is followed,
// one that leads out (by "..", or by a full path elsewhere) is refused, as is
// anything but a regular file or a folder at the end. The system's own
// resolution (realpath, or a path opened whole) would follow links out of
// the folder, and openat2's RESOLVE_BENEATH exists only on Linux 5.6 and up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvane::server {

// A file or folder of the served tree held open; closed when it goes.
class SiteHandle {
public:
    explicit SiteHandle(int descriptor) : descriptor_(descriptor) {}
    ~SiteHandle();
    SiteHandle(const SiteHandle&) = delete;
    SiteHandle& operator=(const SiteHandle&) = delete;

    // Up to size bytes of the file at offset: how many were read, 0 at its
    // end, -1 on an error.
    long ReadAt(std::uint64_t offset, char* into, std::size_t size) const;
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

struct SiteEntry {
    std::string name;
    bool folder = false;  // a folder, or a link to one
};

struct Found {
    enum class Kind {
        File,        // a regular file, open for reading
        Folder,      // open for listing
        Missing,     // no such file, or a file where a folder should be
        Outside,     // a link that leads out of the served folder, or too many links
        NotRegular,  // a FIFO, socket or device
        Unreadable,  // the system refused it: error says why
    };
    Kind kind = Kind::Missing;
    std::shared_ptr<SiteHandle> handle;
    std::uint64_t size = 0;  // of a file
    int error = 0;           // errno, when Unreadable
};

class SiteFolder {
public:
    // Opens the folder at path; throws std::runtime_error with the system's
    // reason when it cannot.
    explicit SiteFolder(const std::string& path);

    // What the names (each a plain name: no "", ".", ".." or slash) lead to
    // from the served folder. Safe to call from several threads at once.
    Found Find(const std::vector<std::string>& names) const;

    // The entries of a folder that Find gave, sorted by name; "." and ".."
    // left out. Throws std::runtime_error when it cannot be read.
    static std::vector<SiteEntry> List(const SiteHandle& folder);

private:
    std::shared_ptr<SiteHandle> root_;
    std::string realRoot_;  // the folder's full path without links, for links that give a full path
};

}  // namespace sorvane::server
