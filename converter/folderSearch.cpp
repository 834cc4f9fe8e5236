/*
 * Opens the folders of a search and lists what each holds. The starting folder is opened by its
 * path. Each folder below it is opened through its parent's open handle, and its path is only
 * joined for display. Items reads the open folder and turns each entry into a FolderItem sorted by
 * name. Open and read failures both raise FileError(Open).
 */
#include "folderSearch.h"

#include "nativePath.h"
#include "systemFiles.h"
#include "unitACConvertor.h"

#include <algorithm>

namespace sorvane {
namespace {

[[noreturn]] void RaiseOpenFailure(const std::string& path, detail::SystemError error)
{
    // A link found where a folder was expected gets its own reason text instead of the system's
    // message.
    throw FileError(FileError::Kind::Open, path,
                    error == detail::IsSymbolicLink ? std::string(FolderBecameLinkReason) : detail::ReasonText(error));
}

FolderItem::Kind KindOf(const detail::FolderEntry& entry)
{
    // The error is checked before the kind, so an entry that could not be looked at is Unreadable
    // whatever kind it reports.
    if (entry.error)
        return FolderItem::Kind::Unreadable;
    switch (entry.kind) {
    case detail::FolderEntry::Kind::Folder: return FolderItem::Kind::Folder;
    case detail::FolderEntry::Kind::RegularFile: return FolderItem::Kind::RegularFile;
    case detail::FolderEntry::Kind::SymbolicLink: return FolderItem::Kind::SymbolicLink;
    default: return FolderItem::Kind::Other;
    }
}

}  // namespace

SearchedFolder::SearchedFolder(const std::string& path)
    : path_(path), folder_(std::make_unique<detail::ReadableFolder>())
{
    if (const detail::SystemError error = folder_->Open(path))
        RaiseOpenFailure(path, error);
}

SearchedFolder::SearchedFolder(const SearchedFolder& parent, const std::string& name)
    : path_(PathBytes(NativePath(parent.path_) / NativePath(name))), folder_(std::make_unique<detail::ReadableFolder>())
{
    if (const detail::SystemError error = folder_->OpenIn(*parent.folder_, name, path_))
        RaiseOpenFailure(path_, error);
}

SearchedFolder::~SearchedFolder() = default;
SearchedFolder::SearchedFolder(SearchedFolder&&) noexcept = default;
SearchedFolder& SearchedFolder::operator=(SearchedFolder&&) noexcept = default;

const FileIdentity& SearchedFolder::Identity() const
{
    return folder_->Identity();
}

std::vector<FolderItem> SearchedFolder::Items() const
{
    std::vector<detail::FolderEntry> entries;
    if (const detail::SystemError error = folder_->Read(entries))
        RaiseOpenFailure(path_, error);
    std::vector<FolderItem> items;
    items.reserve(entries.size());
    for (detail::FolderEntry& entry : entries) {
        // Entries gone since the listing are dropped. Other errors stay in the list as Unreadable,
        // with their reason text.
        if (detail::IsMissing(entry.error))
            continue;
        items.push_back({std::move(entry.name), KindOf(entry), entry.identity,
                         entry.error ? detail::ReasonText(entry.error) : std::string()});
    }
    // Sorting by std::string compares bytes as unsigned, so "B" (0x42) comes before "a" (0x61).
    std::ranges::sort(items, {}, &FolderItem::name);
    return items;
}

}  // namespace sorvane
