#include "pageSearch.h"

#include "folderSearch.h"
#include "nativePath.h"
#include "pageNames.h"
#include "unitACConvertor.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>

namespace sorvane::cli {
namespace {

namespace fs = std::filesystem;

// One element of a glob and the length of its text.
struct GlobToken {
    enum Kind { Byte, AnyByte, Run, RunAcrossFolders, Folders, Set } kind;
    std::string_view text;  // the byte, or the set between the brackets
    bool negated = false;
};

GlobToken NextToken(std::string_view glob, std::size_t& i)
{
    const char c = glob[i++];
    if (c == '\\' && i < glob.size())
        return {GlobToken::Byte, glob.substr(i++, 1)};
    if (c == '?')
        return {GlobToken::AnyByte, {}};
    if (c == '*') {
        // "**/" as a whole name is any number of folders, none too: "**/old"
        // is old at the top as well as below.
        const bool wholeName = i == 1 || glob[i - 2] == '/';
        if (wholeName && glob.substr(i).starts_with("*/"))
            return i += 2, GlobToken{GlobToken::Folders, {}};
        if (i < glob.size() && glob[i] == '*')
            return ++i, GlobToken{GlobToken::RunAcrossFolders, {}};
        return {GlobToken::Run, {}};
    }
    if (c == '[') {
        std::size_t start = i;
        const bool negated = start < glob.size() && (glob[start] == '!' || glob[start] == '^');
        if (negated)
            ++start;
        // A "]" right after the opening bracket belongs to the set.
        const std::size_t end = glob.find(']', start + 1);
        if (end != std::string_view::npos) {
            i = end + 1;
            return {GlobToken::Set, glob.substr(start, end - start), negated};
        }
    }
    return {GlobToken::Byte, glob.substr(i - 1, 1)};
}

bool SetHolds(std::string_view set, unsigned char c)
{
    for (std::size_t i = 0; i < set.size(); ++i) {
        const auto low = static_cast<unsigned char>(set[i]);
        if (i + 2 < set.size() && set[i + 1] == '-') {
            if (low <= c && c <= static_cast<unsigned char>(set[i + 2]))
                return true;
            i += 2;
        } else if (low == c) {
            return true;
        }
    }
    return false;
}

bool TokenTakes(const GlobToken& token, char c)
{
    switch (token.kind) {
    case GlobToken::Byte: return token.text.front() == c;
    case GlobToken::AnyByte: return c != '/';
    case GlobToken::Set: return c != '/' && SetHolds(token.text, static_cast<unsigned char>(c)) != token.negated;
    default: return false;
    }
}

// Whether a GLOB of excludes matches the file or folder; one that ends in
// "/" names folders only, as in .gitignore. Each GLOB that matches goes into
// used, so that one that matches nothing in the whole run can be told.
bool Excluded(std::span<const std::string> excludes, const std::string& relative, const std::string& name,
              bool isFolder, std::set<std::string>& used)
{
    bool excluded = false;
    for (const std::string& glob : excludes) {
        std::string_view pattern = glob;
        const bool foldersOnly = pattern.ends_with('/');
        if (foldersOnly)
            pattern.remove_suffix(1);
        if ((isFolder || !foldersOnly)
            && MatchesGlob(pattern, pattern.find('/') == std::string_view::npos ? name : relative)) {
            used.insert(glob);
            excluded = true;
        }
    }
    return excluded;
}

using Item = FolderItem;

bool IsBackupOfPageBeside(const std::string& name, const std::vector<Item>& sortedItems)
{
    const std::optional<BackupOf> backup = ParseBackupName(name);
    return backup && std::ranges::binary_search(sortedItems, backup->pageName, {}, &Item::name);
}

// A folder being searched, held open: the folders in it are opened from it;
// its entries, and the next one to look at.
struct FolderVisit {
    SearchedFolder folder;
    std::string relative;  // under the folder searched, "/" between names
    std::vector<Item> items;
    std::size_t next = 0;
};

std::function<void(const std::string&)>& FolderReadHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// The search of one folder given. Folders are visited depth first from an
// explicit stack, so that a deep tree costs memory, not the call stack; a
// folder or entry that cannot be read (one deeper than the system's longest
// path among them) is an error, never passed over without a word. Each
// folder is opened from the one above it, never through a link: a folder
// replaced by a link since its parent was read is an error too.
class TreeSearch {
public:
    TreeSearch(std::string root, std::span<const std::string> excludes, std::string_view donePages, FoundPages& found)
        : root_(std::move(root)), excludes_(excludes), donePages_(donePages), found_(found)
    {}

    void Run()
    {
        try {
            Visit(SearchedFolder(root_), "");
        } catch (const FileError& error) {
            found_.errors.push_back("cannot read folder " + root_ + ": " + error.reason());
        }
        while (!stack_.empty()) {
            FolderVisit& visit = stack_.back();
            if (visit.next == visit.items.size()) {
                stack_.pop_back();
                continue;
            }
            const Item& item = visit.items[visit.next++];
            Look(visit, item);
        }
        JudgeLinks();
    }

private:
    void Visit(SearchedFolder folder, std::string relative)
    {
        std::vector<Item> items;
        try {
            items = folder.Items();
        } catch (const FileError& error) {
            found_.errors.push_back("cannot read folder " + folder.Path() + ": " + error.reason());
            return;
        }
        if (FolderReadHook())
            FolderReadHook()(folder.Path());
        stack_.push_back({std::move(folder), std::move(relative), std::move(items)});
    }

    // May push a folder, which ends the life of visit and item.
    void Look(const FolderVisit& visit, const Item& item)
    {
        std::string relative = visit.relative.empty() ? item.name : visit.relative + '/' + item.name;
        if (Excluded(excludes_, relative, item.name, item.kind == Item::Kind::Folder, found_.usedExcludes))
            return;
        const std::string path = PathBytes(NativePath(visit.folder.Path()) / NativePath(item.name));
        if (item.kind == Item::Kind::Unreadable) {
            found_.errors.push_back("cannot read " + path + ": " + item.reason);
        } else if (item.kind == Item::Kind::Folder) {
            OpenFolder(visit.folder, item.name, std::move(relative));
        } else if (IsWebPageName(item.name) && !IsBackupOfPageBeside(item.name, visit.items)) {
            if (item.kind == Item::Kind::RegularFile) {
                found_.pages.push_back(path);
                found_.identities.push_back(FoundFile{item.identity, visit.folder.Identity()});
                pages_.insert(std::move(relative));
            } else if (item.kind == Item::Kind::SymbolicLink) {
                links_.push_back(NativePath(path));
            }
        }
    }

    void OpenFolder(const SearchedFolder& parent, const std::string& name, std::string relative)
    {
        std::optional<SearchedFolder> folder;
        try {
            folder.emplace(parent, name);
        } catch (const FileError& error) {
            found_.errors.push_back("cannot read folder " + error.path() + ": " + error.reason());
            return;
        }
        Visit(std::move(*folder), std::move(relative));
    }

    // A link is never written through: the page it leads to, when that is
    // a page of the tree, is converted under its own name; anything else is
    // passed over with the reason.
    void JudgeLinks()
    {
        if (links_.empty())
            return;
        std::error_code error;
        const fs::path root = fs::canonical(NativePath(root_), error);
        for (const fs::path& link : links_)
            found_.skipped.push_back({PathBytes(link), WhyNoPage(root, link)});
    }

    std::string WhyNoPage(const fs::path& root, const fs::path& link) const
    {
        std::error_code error;
        const fs::path target = fs::canonical(link, error);
        if (error)
            return "skipped: link that leads to no file (" + error.message() + ")";
        const std::optional<std::string> relative = PathUnder(root, target);
        if (!relative)
            return "skipped: link out of " + root_ + ", to " + PathBytes(target);
        if (pages_.contains(*relative))
            return "skipped: link to " + PathBytes(target) + ", " + std::string(donePages_) + " as that page";
        return "skipped: link to " + PathBytes(target) + ", which is no page of the tree";
    }

    // The path of target under root ("/" between names), if it lies there.
    static std::optional<std::string> PathUnder(const fs::path& root, const fs::path& target)
    {
        const std::optional<fs::path> relative = PathBelow(root, target);
        if (!relative || *relative == ".")
            return std::nullopt;
        return GenericPathBytes(*relative);
    }

    const std::string root_;
    std::span<const std::string> excludes_;
    std::string_view donePages_;
    FoundPages& found_;
    std::vector<FolderVisit> stack_;
    std::unordered_set<std::string> pages_;  // the pages found, by their path under the root
    std::vector<fs::path> links_;            // with a page's name, judged once every page is known
};

}  // namespace

FoundPages FindPages(std::span<const std::string> folders, std::span<const std::string> excludes,
                     std::string_view donePages)
{
    FoundPages found;
    for (const std::string& folder : folders)
        TreeSearch(folder, excludes, donePages, found).Run();
    return found;
}

void SetFolderReadHook(std::function<void(const std::string& folder)> hook)
{
    FolderReadHook() = std::move(hook);
}

bool MatchesGlob(std::string_view glob, std::string_view text)
{
    // reachable[i]: the glob read so far can match the first i bytes of text.
    std::vector<char> reachable(text.size() + 1, 0);
    reachable[0] = 1;
    for (std::size_t g = 0; g < glob.size();) {
        const GlobToken token = NextToken(glob, g);
        std::vector<char> next(text.size() + 1, 0);
        if (token.kind == GlobToken::Folders) {
            bool before = false;  // the glob read so far matches a shorter start of text
            for (std::size_t i = 0; i <= text.size(); ++i) {
                next[i] = reachable[i] || (before && text[i - 1] == '/');
                before = before || reachable[i];
            }
        } else if (token.kind == GlobToken::Run || token.kind == GlobToken::RunAcrossFolders) {
            bool carry = false;
            for (std::size_t i = 0; i <= text.size(); ++i) {
                carry = reachable[i] || (carry && (token.kind == GlobToken::RunAcrossFolders || text[i - 1] != '/'));
                next[i] = carry;
            }
        } else {
            for (std::size_t i = 0; i < text.size(); ++i)
                next[i + 1] = reachable[i] && TokenTakes(token, text[i]);
        }
        reachable.swap(next);
    }
    return reachable[text.size()] != 0;
}

}  // namespace sorvane::cli
