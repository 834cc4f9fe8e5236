// Reading the folders of a site, one below the other. Every folder under the
// one a search starts from is opened from the folder above it and never
// through a symbolic link, so that a folder swapped for a link while the
// search runs cannot lead it, or the writes that follow, out of the tree.
#pragma once

#include "fileIdentity.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvane {

namespace detail {
class ReadableFolder;
}

// An entry of a folder as it is itself: a symbolic link is not followed.
struct FolderItem {
    enum class Kind { Folder, RegularFile, SymbolicLink, Other, Unreadable };
    std::string name;
    Kind kind = Kind::Other;
    FileIdentity identity;
    std::string reason;  // why an Unreadable entry could not be looked at
};

class SearchedFolder {
public:
    // The folder at path, links on the way followed: the user named it.
    // Raises FileError(Open, path) with the system's reason.
    explicit SearchedFolder(const std::string& path);
    // The folder name in parent. Raises FileError(Open) with the system's
    // reason, or with FolderBecameLinkReason when a symbolic link is found in
    // its place (the folder listing above showed a folder there).
    SearchedFolder(const SearchedFolder& parent, const std::string& name);
    ~SearchedFolder();
    SearchedFolder(SearchedFolder&&) noexcept;
    SearchedFolder& operator=(SearchedFolder&&) noexcept;

    // The folder's path: the one given, then the parent's joined with a name.
    const std::string& Path() const { return path_; }
    const FileIdentity& Identity() const;
    // What the folder holds, sorted by name byte by byte; an entry that went
    // away since the listing is left out. Raises FileError(Open, Path()).
    std::vector<FolderItem> Items() const;

private:
    std::string path_;
    std::unique_ptr<detail::ReadableFolder> folder_;
};

inline constexpr std::string_view FolderBecameLinkReason =
    "it is a symbolic link now (a folder was replaced during the search), which is never followed";

}  // namespace sorvane
