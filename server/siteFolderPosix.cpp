/*
 * Resolves the names of a request inside one served folder a name at a time: each walk step hands
 * the system a single name, relative to the descriptor of the folder reached so far. Find builds a
 * Walk that keeps a queue of names still to walk and a stack of the folders entered. Link targets
 * are read and their names put at the front of that queue. At most MaxLinks links are followed per
 * walk, and a target given as a full path must lie under the served folder's real path. SiteHandle
 * owns each descriptor and closes it when its last shared owner goes; List reads a folder's
 * entries, sorted by name.
 */
#include "siteFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::server {
namespace {

// As many links as Linux follows in one path before it gives ELOOP.
constexpr int MaxLinks = 40;

std::string ReasonText(int error)
{
    return std::system_category().message(error);
}

template <class Call>
auto Retrying(Call call)
{
    decltype(call()) result;
    // Repeats the call while it fails with EINTR, so a signal arriving during the call does not
    // show as a failure; any other result, success or error, is returned with errno as the call
    // left it.
    while ((result = call()) < 0 && errno == EINTR) {}
    return result;
}

Found Failed(int error)
{
    // A name that is not there, a path through a non-folder and too long a name all count as a
    // page not found rather than an error.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG)
        return {.kind = Found::Kind::Missing};
    if (error == ELOOP)  // a name swapped for a link since it was looked at
        return {.kind = Found::Kind::Outside};
    return {.kind = Found::Kind::Unreadable, .error = error};
}

std::vector<std::string> NamesOf(const std::string& path)
{
    std::vector<std::string> names;
    // Splits on every '/' and keeps the empty names: "a//b/" gives "a", "", "b", "", and "/x"
    // gives "", "x". Run passes over the empty ones.
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// A link's target, or nothing when it cannot be read.
std::optional<std::string> LinkTarget(int folder, const std::string& name, std::size_t size)
{
    // The buffer is one byte more than lstat gave, and two at least for a size of zero. A result
    // that fills the whole buffer means the link grew since, and it is refused rather than cut
    // short.
    std::string target(std::max<std::size_t>(size, 1) + 1, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// The walk of one request's names: the folders walked into below the
// served folder, and the names still to walk.
class Walk {
public:
    Walk(const std::shared_ptr<SiteHandle>& root, const std::string& realRoot, const std::vector<std::string>& names)
        : root_(root), realRoot_(realRoot), pending_(names.begin(), names.end())
    {}

    Found Run()
    {
        while (!pending_.empty()) {
            const std::string name = std::move(pending_.front());
            pending_.pop_front();
            if (name.empty() || name == ".")
                continue;
            // ".." leaves the folder walked into last. For a followed link that is the folder its
            // target named, so "link/../x" is the x beside the target. At the served folder
            // itself, ".." would lead out.
            if (name == "..") {
                if (folders_.empty())
                    return {.kind = Found::Kind::Outside};
                folders_.pop_back();
                continue;
            }
            if (std::optional<Found> end = Step(name))
                return std::move(*end);
        }
        return {.kind = Found::Kind::Folder, .handle = folders_.empty() ? root_ : folders_.back()};
    }

private:
    int Here() const { return (folders_.empty() ? root_ : folders_.back())->Descriptor(); }

    // Walks to name in the folder walked into last; what it found when the
    // walk ends there.
    std::optional<Found> Step(const std::string& name)
    {
        struct stat status {};
        if (::fstatat(Here(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return Failed(errno);
        if (S_ISLNK(status.st_mode))
            return FollowLink(name, static_cast<std::size_t>(status.st_size));
        if (S_ISDIR(status.st_mode))
            return EnterFolder(name);
        // A file with names still after it, as in "a.htm/x", is treated as missing.
        if (!pending_.empty())
            return Found{.kind = Found::Kind::Missing};
        if (!S_ISREG(status.st_mode))
            return Found{.kind = Found::Kind::NotRegular};
        return OpenFile(name);
    }

    std::optional<Found> FollowLink(const std::string& name, std::size_t size)
    {
        // The budget is shared by every link of one walk, so a chain or loop of links ends as
        // Outside once 40 have been followed.
        if (--linksLeft_ < 0)
            return Found{.kind = Found::Kind::Outside};
        std::optional<std::string> target = LinkTarget(Here(), name, size);
        if (!target)
            return Failed(errno);
        if (target->starts_with('/')) {
            // A full path leads inside only through the served folder's own.
            if (*target != realRoot_ && !target->starts_with(realRoot_ + '/'))
                return Found{.kind = Found::Kind::Outside};
            // The walk starts again from the served folder, below the real root. With realRoot_
            // "/srv/site", the target "/srv/site/a/b" becomes "/a/b", and its leading empty name
            // is skipped.
            folders_.clear();
            target->erase(0, realRoot_.size());
        }
        const std::vector<std::string> names = NamesOf(*target);
        // The target's names go before the ones still pending, so a relative target resolves from
        // the folder the link lies in.
        pending_.insert(pending_.begin(), names.begin(), names.end());
        return std::nullopt;
    }

    std::optional<Found> EnterFolder(const std::string& name)
    {
        // O_NOFOLLOW makes a folder that was swapped for a link since fstatat fail with ELOOP,
        // which Failed reads as Outside.
        const int folder = Retrying(
            [&] { return ::openat(Here(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
        if (folder < 0)
            return Failed(errno);
        folders_.push_back(std::make_shared<SiteHandle>(folder));
        return std::nullopt;
    }

    // O_NONBLOCK: a regular file swapped for a FIFO since it was looked at
    // must not hold the request; fstat then refuses it.
    Found OpenFile(const std::string& name)
    {
        const int file = Retrying(
            [&] { return ::openat(Here(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
        if (file < 0)
            return Failed(errno);
        auto handle = std::make_shared<SiteHandle>(file);
        struct stat status {};
        if (::fstat(file, &status) != 0)
            return Failed(errno);
        if (!S_ISREG(status.st_mode))
            return {.kind = Found::Kind::NotRegular};
        return {
            .kind = Found::Kind::File, .handle = std::move(handle), .size = static_cast<std::uint64_t>(status.st_size)};
    }

    // Held by reference: a Walk lives only for one Find call on the SiteFolder that owns both.
    const std::shared_ptr<SiteHandle>& root_;
    const std::string& realRoot_;
    std::deque<std::string> pending_;
    std::vector<std::shared_ptr<SiteHandle>> folders_;
    int linksLeft_ = MaxLinks;
};

}  // namespace

SiteHandle::~SiteHandle()
{
    ::close(descriptor_);
}

long SiteHandle::ReadAt(std::uint64_t offset, char* into, std::size_t size) const
{
    return Retrying([&] { return ::pread(descriptor_, into, size, static_cast<off_t>(offset)); });
}

SiteFolder::SiteFolder(const std::string& path)
{
    const int folder = Retrying([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0)
        throw std::runtime_error("cannot serve the folder '" + path + "': " + ReasonText(errno));
    root_ = std::make_shared<SiteHandle>(folder);
    char real[PATH_MAX];
    // The real path, with its links resolved, is what link targets given as full paths are
    // compared with.
    if (::realpath(path.c_str(), real) == nullptr)
        throw std::runtime_error("cannot serve the folder '" + path + "': " + ReasonText(errno));
    realRoot_ = real;
    if (realRoot_ == "/")
        realRoot_.clear();  // every full path then starts with realRoot_ + "/"
}

Found SiteFolder::Find(const std::vector<std::string>& names) const
{
    return Walk(root_, realRoot_, names).Run();
}

std::vector<SiteEntry> SiteFolder::List(const SiteHandle& folder)
{
    // This opens a fresh descriptor of the same folder, because fdopendir takes ownership of it
    // and closedir closes it. The handle's own descriptor stays open for its owner.
    const int listed = Retrying([&] { return ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR* stream = listed < 0 ? nullptr : ::fdopendir(listed);
    if (stream == nullptr) {
        const int error = errno;
        if (listed >= 0)
            ::close(listed);
        throw std::runtime_error("cannot list the folder: " + ReasonText(error));
    }
    std::vector<SiteEntry> entries;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        // This follows links, so a link to a folder is listed as a folder; an entry that cannot be
        // looked at counts as no folder.
        const bool folderEntry = ::fstatat(::dirfd(stream), name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
        entries.push_back({name, folderEntry});
    }
    ::closedir(stream);
    // Sorted by the bytes of the name, whatever order readdir gave.
    std::ranges::sort(entries, {}, &SiteEntry::name);
    return entries;
}

}  // namespace sorvane::server
