/*
 * Turns the --player options into the player script that a run's pages load. AddPlayerOptions
 * stores the raw values in PlayerOptions, and RequireBundledForPlayerFolder checks how they
 * combine. SitePlayer's constructor resolves them: it either checks a given script or plans a copy
 * of the bundled player. That plan is refused on differing files before anything is written.
 * CopyIntoSite then carries out the planned copy.
 */
#include "sitePlayer.h"

#include "bundledPlayer.h"
#include "nativePath.h"
#include "unitACConvertor.h"

namespace sorvane::cli {

void AddPlayerOptions(CLI::App& table, PlayerOptions& options, std::string_view from)
{
    // Both callbacks capture options by reference, so the PlayerOptions must outlive the table's
    // parsing.
    table
        .add_option_function<std::string>(
            "--player", [&options](const std::string& source) { options.source = source; },
            "make each page load the Flash player script SRC after its script file: 'bundled' for the player that "
            "comes with Sorvane (Ruffle), copied into the site; a web address (http://, https://, //) as given; or a "
            "local file, referred to from "
                + std::string(from))
        ->type_name("SRC");
    table
        .add_option_function<std::string>(
            "--player-dir",
            [&options](const std::string& folder) {
                // An empty value such as --player-dir= is a usage error rather than a folder.
                if (folder.empty())
                    throw UsageError("option '--player-dir' needs a folder");
                options.folder = folder;
            },
            "with --player bundled: copy the player into DIR (default: sorvane-player beside the first page or "
            "movie, or in the script folder); files already there and equal are kept, files that differ are "
            "refused without --force")
        ->type_name("DIR");
}

void RequireBundledForPlayerFolder(const PlayerOptions& options)
{
    // This also holds when --player is absent, since an empty source is not "bundled".
    if (options.folder && options.source != BundledPlayerChoice)
        throw UsageError("option '--player-dir' goes with '--player bundled'");
}

SitePlayer::SitePlayer(const PlayerOptions& options, const std::string& firstPath, const std::string& scriptFolder,
                       bool force, std::span<const std::string> trees)
{
    // Without --player, source_ stays empty and no script is checked.
    if (options.source != BundledPlayerChoice) {
        source_ = options.source;
        if (source_)
            RequirePlayerScript(*source_);
        return;
    }
    const std::string folder = options.folder ? *options.folder : DefaultSitePlayerFolder(firstPath, scriptFolder);
    copy_ = PlanPlayerCopy(BundledPlayerScriptPath(), folder, trees);
    // No file has been written at this point, because CopyIntoSite does the writing. So refusing
    // here leaves the site untouched and names the first differing file.
    if (!force && !copy_->differingFiles.empty())
        throw ConvertError("the file " + copy_->differingFiles.front()
                           + " differs from the Flash player's own and is left as it is (--force replaces it)");
    source_ = copy_->script;
}

std::string SitePlayer::CopyIntoSite() const
{
    // No bundled player, or every file is already present and equal: the empty string tells the
    // caller there is nothing to report.
    if (!copy_ || copy_->copies.empty())
        return {};
    CopyPlayer(*copy_);
    const std::size_t count = copy_->copies.size();
    // For example, one copied file gives "(1 file)" and three give "(3 files)".
    return "copied the Flash player into " + copy_->realFolder + " (" + std::to_string(count)
           + (count == 1 ? " file)" : " files)");
}

void PrintViewingHint(std::ostream& err)
{
    err << ProgramName << ": the Flash player does not run in pages opened as files (file://); view them through\n"
        << ProgramName << ": a web server, such as 'python3 -m http.server' started in the site's folder\n";
}

}  // namespace sorvane::cli
