/*
 * Implements the convert command. ConvertCommandLine declares the options in an OptionTable and
 * checks the combinations CLI11 cannot; RunConvert turns the named and searched pages into full
 * paths, prepares the Flash player once, and then builds one PageRequest per page in order. Each
 * request goes either to the PageBatch, which converts the page and hands its outcome to a
 * callback, or, under --dry-run or --diff, to a ConvertPreview whose outcome is reported at once.
 * Batch and preview share one ConversionRun so function numbers continue across pages, and the
 * callback keeps track of whether every page succeeded, which decides the exit status.
 */
#include "convertCommand.h"

#include "convertPreview.h"
#include "jsonText.h"
#include "sitePlayer.h"
#include "unitACConvertor.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace sorvane::cli {
namespace {

// The same text is used for the page's skipped line, so the help's description quotes it.
constexpr std::string_view LeftUnchangedText = "no blocks; left unchanged";

// A page's script file gets the page's own functions (pages of a site need
// not share one script); a page with no block to convert is left as it is;
// a page that fails keeps no backup of itself. A preview follows them too.
constexpr BatchRules ConvertRules{.content = ScriptContent::ThisPage,
                                  .withoutBlocks = PagesWithoutBlocks::LeaveUnchanged,
                                  .failedPageBackup = BackupOfFailedPage::Remove};

struct ConvertOptions {
    bool noBackup = false;
    // Left empty, each script goes beside its page; an empty folder name is rejected in Parse.
    std::optional<std::string> scriptFolder;
    PlayerOptions player;
    bool force = false;  // replace player files that differ
    std::vector<std::string> pages;
    PageRunOptions run;
    std::optional<ConvertPreview::Kind> preview;  // --dry-run, --diff
};

// convert's options and the table that reads them and tells them in the help.
struct ConvertCommandLine {
    ConvertOptions options;
    // The description is wrapped into the help under the synopsis; LinksUnderRecursiveText adds
    // the sentence about links met under -r.
    OptionTable table{"convert",
                      "Moves every Flash <object> block of each page into a function of the page's script file "
                      "(NAME.js beside the page) and calls it from the page. Pages are converted in the order given, "
                      "in one run, each once: a page named again (or named and found with -r) keeps its first place. "
                      "The function numbers go on from page to page, and each script file gets the functions of the "
                      "pages that use it. A page that fails is reported and the next one is converted. A page with no "
                      "block to convert (no movie, or converted before) is left as it is: no include, no script "
                      "file, no backup; its line says \"no blocks; left unchanged\". "
                          + LinksUnderRecursiveText("converted")};

    // The callbacks capture this. OptionTable cannot be copied or moved, so neither can this
    // object, and the callbacks always fill the options of the object that declared them. Options
    // appear in the help in the order they are added here.
    ConvertCommandLine()
    {
        CLI::App& add = table.Options();
        add.add_flag("--no-backup", options.noBackup, "do not copy each page to NAME_backup.EXT first");
        add.add_option_function<std::string>(
               "--script-dir", [this](const std::string& folder) { options.scriptFolder = folder; },
               "write the script files into DIR instead; a page refers to its script by the path from the page "
               "through DIR as named, also when DIR is a link (written where it leads)")
            ->type_name("DIR");
        AddPlayerOptions(add, options.player, "the page");
        add.add_flag("--force", options.force, "with --player bundled: replace player files that differ");
        // The option returned here is handed to Operands, so giving it stands in for naming PAGE
        // operands.
        CLI::Option* filesFrom = AddPageChoiceOptions(add, options.run);
        // --dry-run also sets run.dryRun, but --diff sets only the preview kind. The excludes call
        // turns giving both into a parse error, which ThrowUsageError words as "options '--diff'
        // and '--dry-run' cannot be used together".
        CLI::Option* dryRun = add.add_flag_callback(
            "--dry-run",
            [this] {
                options.preview = ConvertPreview::Kind::DryRun;
                options.run.dryRun = true;
            },
            "read every page and tell, per page, how many blocks would be converted and which files would be "
            "created or replaced; write nothing");
        add.add_flag_callback(
               "--diff", [this] { options.preview = ConvertPreview::Kind::Diff; },
               "print the changes of every page and script file as a unified diff, labels a/PATH and b/PATH with "
               "the path from the current folder; write nothing")
            ->excludes(dryRun);
        AddPageOutputOptions(add, options.run);
        // true: any number of pages may be named.
        table.Operands("PAGE", options.pages, true, filesFrom);
    }

    // Reads the arguments; false when help was asked for and printed.
    bool Parse(Arguments arguments, std::ostream& out)
    {
        // A command line that cannot be read throws UsageError from here, which RunCommandLine
        // reports.
        if (!table.Parse(arguments, out))
            return false;
        // "--script-dir=" reaches this point as an empty value, because OptionTable passes the
        // part after '=' as its own argument.
        if (options.scriptFolder && options.scriptFolder->empty())
            throw UsageError("option '--script-dir' needs a folder");
        RequireBundledForPlayerFolder(options.player);
        // The two options are not linked by excludes, so their clash is checked only after
        // parsing.
        if (options.preview == ConvertPreview::Kind::Diff && options.run.json)
            throw UsageError("options '--diff' and '--json' cannot be used together");
        return true;
    }
};

using PreviewKind = std::optional<ConvertPreview::Kind>;

// A page's line: the conversion's, or one the preview printed itself; a diff
// is all that --diff prints.
void ReportConversion(RunOutput& output, const std::string& page, const ConvertReport& report, PreviewKind preview)
{
    // A page left unchanged gets a skipped line with zero blocks, except under --diff, and returns
    // before the JSON line below.
    if (report.leftUnchanged) {
        if (preview != ConvertPreview::Kind::Diff)
            output.Skipped({page, std::string(LeftUnchangedText)}, 0);
        return;
    }
    // Only a real conversion prints its own line, for example "a.htm: 2 blocks converted; script
    // a.js; no backup"; with exactly one block the word is "block".
    if (!preview)
        output.Line(page + ": " + std::to_string(report.blocksConverted)
                    + (report.blocksConverted == 1 ? " block" : " blocks") + " converted; script " + report.scriptPath
                    + "; " + (report.backupPath.empty() ? "no backup" : "backup " + report.backupPath));
    // The JSON line is written with or without a preview, always with the same six keys; keys that
    // do not apply are given no value.
    output.JsonLine({{"path", page},
                     {"blocks", std::to_string(report.blocksConverted), true},
                     {"script", report.scriptPath},
                     {"backup", report.backupPath.empty() ? std::nullopt : std::optional(report.backupPath)},
                     {"error", std::nullopt},
                     {"note", std::nullopt}});
}

void ReportFailure(RunOutput& output, const std::string& page, const std::string& message)
{
    // A failed page's JSON line carries only its path and the error; the same message then goes to
    // the error output.
    output.JsonLine({{"path", page},
                     {"blocks", std::nullopt},
                     {"script", std::nullopt},
                     {"backup", std::nullopt},
                     {"error", message},
                     {"note", std::nullopt}});
    output.Error(message);
}

// Reports a page's outcome: its line or JSON object, or its error; then the
// progress line moves on (outcomes come in page order).
bool ReportOutcome(RunOutput& output, const PageOutcome& outcome, PreviewKind preview)
{
    // A failed page still counts as done for the progress line, with zero blocks, and returns
    // false so the run's status becomes SomeFailed.
    if (outcome.error) {
        ReportFailure(output, outcome.pagePath, DescribeError(outcome.error, outcome.pagePath));
        output.PageDone(0);
        return false;
    }
    ReportConversion(output, outcome.pagePath, outcome.report, preview);
    output.PageDone(outcome.report.blocksConverted);
    return true;
}

// What the conversion of the page would do, as an outcome of its own.
PageOutcome PreviewOutcome(ConvertPreview& preview, const PageRequest& request)
{
    PageOutcome outcome{request.pagePath, {}, nullptr};
    // Any exception is caught, so a page whose preview fails becomes that page's failed outcome
    // and the next page is still previewed, as the batch does for conversions.
    try {
        outcome.report = preview.Page(request);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// The run's player, copied into the site unless the run only previews;
// nothing when it cannot be used, which would fail every page: no page is
// touched then.
std::optional<SitePlayer> PreparePlayer(const ConvertOptions& options, const std::vector<std::string>& pages,
                                        const std::string& scriptFolder, const FoundPages& found, RunOutput& output)
{
    std::vector<std::string> trees;
    // Searched folders without a value are skipped, and each folder is kept once, in the order
    // first seen.
    for (const std::optional<std::string>& tree : found.searchedFolders)
        if (tree && std::ranges::find(trees, *tree) == trees.end())
            trees.push_back(*tree);
    try {
        std::optional<SitePlayer> player;
        // With no pages, the player gets an empty first-page path.
        player.emplace(options.player, pages.empty() ? std::string() : pages.front(), scriptFolder, options.force,
                       trees);
        // Files are copied only when the run is not a preview; a non-empty result is printed as a
        // line of its own.
        if (!options.preview)
            if (const std::string copied = player->CopyIntoSite(); !copied.empty())
                output.Line(copied);
        return player;
    } catch (const ConvertError&) {
        output.Error(DescribeError(std::current_exception(), "Flash player"));
        return std::nullopt;
    }
}

}  // namespace

std::string ConvertHelp()
{
    // A command line is built only to produce its help text.
    return ConvertCommandLine().table.Help();
}

int RunConvert(Arguments arguments, Streams streams)
{
    ConvertCommandLine commandLine;
    // Help was printed, so the command ends successfully without converting anything.
    if (!commandLine.Parse(arguments, streams.out))
        return Success;
    if (!AddListedPages(commandLine.options.pages, commandLine.options.run, streams.err))
        return SomeFailed;
    const ConvertOptions& options = commandLine.options;
    // found.pages, found.identities and found.searchedFolders are read with the same index below,
    // so pages keeps that order and length.
    const FoundPages found = PagesOfArguments(options.pages, options.run);
    RunOutput output(streams, options.run, found.pages);
    // An empty string means no script folder, so ScriptPathFor places each script beside its page.
    const std::string scriptFolder = options.scriptFolder ? NamedFolderPath(*options.scriptFolder) : std::string();
    FullPaths fullPath;
    std::vector<std::string> pages;
    for (const std::string& argument : found.pages)
        pages.push_back(fullPath(argument));
    const std::optional<SitePlayer> player = PreparePlayer(options, pages, scriptFolder, found, output);
    if (!player)
        return SomeFailed;
    // The search's own failures start the status before any page is converted.
    bool allConverted = output.SearchOutcome(found);
    if (options.preview != ConvertPreview::Kind::Diff)
        output.SkippedBySearch(found, fullPath);
    const auto report = [&](const PageOutcome& outcome) {
        // &= keeps one failure for the rest of the run.
        allConverted &= ReportOutcome(output, outcome, options.preview);
    };
    ConversionRun run;  // the function numbers go on from page to page
    std::optional<ConvertPreview> preview;
    if (options.preview) {
        // The preview shares the run and the rules with the batch, so its function numbers and
        // script contents match what a conversion would produce.
        preview.emplace(*options.preview, run, ConvertRules, output);
        if (player->Copy())
            preview->PlayerFiles(*player->Copy());
    }
    // The batch is made under a preview too, but then no page is handed to it.
    PageBatch batch(run, ConvertRules, report);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PageRequest request{.pagePath = pages[i],
                                  .scriptPath = ScriptPathFor(pages[i], scriptFolder),
                                  .backup = !options.noBackup,
                                  .playerSource = player->Source(),
                                  .judged = found.identities[i],
                                  .searchedFolder = found.searchedFolders[i]};
        // A preview outcome is reported at once; a converted page's outcome reaches report through
        // the batch's callback.
        if (preview)
            report(PreviewOutcome(*preview, request));
        else
            batch.Convert(request);
    }
    // allConverted is read only after Finish, and the preview's own Finish comes after the
    // batch's.
    batch.Finish();
    if (preview)
        preview->Finish();
    else if (player->Source() && !options.run.quiet)
        PrintViewingHint(streams.err);
    return allConverted ? Success : SomeFailed;
}

}  // namespace sorvane::cli
