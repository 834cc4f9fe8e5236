/*
 * Plans and carries out copying a player's folder into a site folder. PlanPlayerCopy first refuses
 * a site folder that a link carries out of any searched tree, then walks the player folder in
 * sorted order and compares each file byte for byte with the file of the same relative path in the
 * site folder. Files that match are skipped; the rest are sorted into new or differing, and each
 * also gets a source and target pair. CopyPlayer then writes those pairs, so it needs a plan made
 * beforehand and reads nothing else.
 */
#include "playerCopy.h"

#include "nativePath.h"
#include "unitACConvertor.h"

#include <algorithm>
#include <filesystem>

namespace sorvane {
namespace {

namespace fs = std::filesystem;

// The player's files under its folder, as paths relative to it, in name
// order so that every run lists and writes them alike.
std::vector<fs::path> PlayerFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code overloads never throw: a failed step, including the is_regular_file test
    // below, sets error and ends the loop, and the check after it reports the failure.
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error))
        if (walk->is_regular_file(error))
            files.push_back(walk->path().lexically_relative(folder));
    if (error)
        throw FileError(FileError::Kind::Open, PathBytes(folder), error.message());
    std::ranges::sort(files);
    return files;
}

// Whether path, with every link followed, still lies in folder (itself
// resolved the same way).
bool LiesIn(const fs::path& path, const fs::path& folder)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    const fs::path base = fs::weakly_canonical(folder, error);
    return !error && PathBelow(base, resolved).has_value();
}

enum class TargetState { Missing, Same, Different };

TargetState StateOf(const fs::path& source, const fs::path& target, const fs::path& siteFolder)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still exists here and goes on to
    // the checks below; a status that cannot be read counts as Missing.
    const fs::file_status status = fs::symlink_status(target, error);
    if (!fs::exists(status))
        return TargetState::Missing;
    if (!LiesIn(target, siteFolder))
        throw ConvertError("The file " + PathBytes(target) + " is a link that leads out of " + PathBytes(siteFolder)
                           + ": the Flash player is not copied there");
    if (!fs::is_regular_file(target, error))
        throw ConvertError("The Flash player cannot be copied to " + PathBytes(target) + ": it is not a file");
    // Both files are read whole and compared as strings, so a target with equal bytes is left out
    // of the plan.
    return LoadTextFile(PathBytes(source)) == LoadTextFile(PathBytes(target)) ? TargetState::Same
                                                                              : TargetState::Different;
}

// A player folder in the tree (by its path as named) that a link on its way
// leads out of it: writing there would change files of another site.
void RefuseFolderLinkedOutOf(const fs::path& site, const fs::path& tree)
{
    const fs::path absoluteSite = fs::absolute(site).lexically_normal();
    // Returns when the site lies outside the tree by its lexical path, or when its resolved path
    // still lies inside the tree.
    if (!PathBelow(fs::absolute(tree).lexically_normal(), absoluteSite) || LiesIn(site, tree))
        return;
    std::error_code error;
    const fs::path target = fs::weakly_canonical(site, error);
    // When the link cannot be resolved, the message names the site path itself.
    throw ConvertError("The Flash player's folder " + PathBytes(site) + " is a symbolic link out of " + PathBytes(tree)
                       + ", to " + PathBytes(error ? site : target) + ", which is never written through");
}

}  // namespace

std::string DefaultSitePlayerFolder(std::string_view firstPath, std::string_view scriptFolder)
{
    return FolderPart(ScriptPathFor(firstPath, scriptFolder)) + std::string(SitePlayerFolderName);
}

PlayerCopy PlanPlayerCopy(const std::string& playerScript, const std::string& siteFolder,
                          std::span<const std::string> trees)
{
    RequirePlayerScript(playerScript);
    const fs::path script = NativePath(playerScript);
    const fs::path playerFolder = script.parent_path();
    const fs::path site = NativePath(siteFolder);
    // Every tree is checked before any file is listed or compared, so a refusal comes before any
    // reading of player files.
    for (const std::string& tree : trees)
        RefuseFolderLinkedOutOf(site, NativePath(tree));
    PlayerCopy copy;
    copy.script = PathBytes(site / script.filename());
    std::error_code error;
    const fs::path realSite = fs::weakly_canonical(site, error);
    copy.realFolder = PathBytes(error ? site : realSite);
    // A script named without a folder has an empty parent, which is walked as the current folder.
    for (const fs::path& file : PlayerFiles(playerFolder.empty() ? fs::path(".") : playerFolder)) {
        const fs::path source = playerFolder / file, target = site / file;
        const TargetState state = StateOf(source, target, site);
        if (state == TargetState::Same)
            continue;
        (state == TargetState::Missing ? copy.newFiles : copy.differingFiles).push_back(PathBytes(target));
        copy.copies.emplace_back(PathBytes(source), PathBytes(target));
    }
    return copy;
}

void CopyPlayer(const PlayerCopy& copy)
{
    for (const auto& [source, target] : copy.copies) {
        const fs::path folder = NativePath(target).parent_path();
        std::error_code error;
        // create_directories reports no error for a folder that already exists, so only a real
        // failure throws.
        fs::create_directories(folder, error);
        if (error)
            throw FileError(FileError::Kind::Create, PathBytes(folder), error.message());
        SaveTextFile(LoadTextFile(source), target);
    }
}

}  // namespace sorvane
