/*
 * Turns the command's arguments and an optional --files-from list into one list of pages, and
 * reports a run over those pages on stdout and stderr. PagesOfArguments takes files as given and,
 * with -r, searches folders through FindPages. KeepEachPageOnce then drops every later entry that
 * leads to a place already seen. FullPaths caches the real path of each parent folder, so pages
 * that share a folder cost one lookup. RunOutput writes either text lines or JSON objects, and
 * keeps a progress line when stderr is a terminal; Print and Error clear that line before they
 * write.
 */
#include "pageRun.h"

#include "jsonText.h"
#include "nativePath.h"
#include "systemConsole.h"
#include "unitACConvertor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <system_error>
#include <unordered_set>

namespace sorvane::cli {
namespace {

namespace fs = std::filesystem;

// A function-local static that stays empty until SetPagesFoundHook stores a step; PagesOfArguments
// calls it only when it is set.
std::function<void()>& PagesFoundHook()
{
    static std::function<void()> hook;
    return hook;
}

// The size of each page, for the rate and the time left; only asked for when
// the progress line may show.
std::vector<std::uint64_t> SizesOf(const std::vector<std::string>& pages)
{
    std::vector<std::uint64_t> sizes;
    for (const std::string& page : pages) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(NativePath(page), error);
        // A file whose size cannot be read counts as 0 bytes, so sizes still holds one entry per
        // page, which PageDone reads by position.
        sizes.push_back(error ? 0 : size);
    }
    return sizes;
}

// What the list of pages is called in messages.
std::string ListName(const std::string& file)
{
    return file == "-" ? "standard input" : file;
}

// The bytes of the list, read from standard input for "-". Throws FileError
// with the system's reason.
std::string ListBytes(const std::string& file)
{
    std::ifstream opened;
    std::istream* in = &std::cin;
    const auto failure = [&] {
        // errno is read at once, before ListName and the message building can change it.
        const int error = errno;
        return FileError(FileError::Kind::Open, ListName(file),
                         error ? std::generic_category().message(error) : "read error");
    };
    // Cleared so that a stale errno from earlier calls is not reported; when nothing sets it, the
    // reason is "read error".
    errno = 0;
    if (file != "-") {
        opened.open(NativePath(file), std::ios::binary);
        if (!opened)
            throw failure();
        in = &opened;
    }
    std::string bytes;
    std::array<char, 64 * 1024> buffer;
    // The read of the last, partial chunk fails, but gcount still holds its bytes, and the second
    // test appends them. Example: 102400 bytes read as 65536, then 36864 with failure, then 0,
    // which ends the loop.
    while (in->read(buffer.data(), buffer.size()) || in->gcount() > 0)
        bytes.append(buffer.data(), static_cast<std::size_t>(in->gcount()));
    // End of file and fail are the normal end of the loop; only bad marks a read error.
    if (in->bad())
        throw failure();
    return bytes;
}

// The names of a list, each ended by the separator (the last one may lack
// it); empty names are skipped.
std::vector<std::string> ListedNames(std::string_view bytes, char separator)
{
    std::vector<std::string> names;
    while (!bytes.empty()) {
        // find gives npos when no separator is left; min turns it into the size, so a last name
        // without a separator is taken whole.
        const std::size_t end = std::min(bytes.find(separator), bytes.size());
        if (end > 0)
            names.emplace_back(bytes.substr(0, end));
        // Drops the name and its separator, and min keeps the drop within the bytes at the end.
        // Example: "a\n\nb" gives "a", then an empty name that is skipped, then "b".
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return names;
}

// Whether the path leads to a folder (links followed).
bool IsFolder(const std::string& path)
{
    std::error_code error;
    // The error overload makes a missing or unreadable path false, so PagesOfArguments keeps it as
    // a page name.
    return fs::is_directory(NativePath(path), error);
}

// Where a page's name leads: its full path (FullPaths), or where it leads
// when it is a link.
std::string PlaceOf(const std::string& page, FullPaths& fullPath)
{
    const std::string full = fullPath(page);
    std::error_code error;
    // A path whose status cannot be read is no link here, so its full path is used.
    if (!fs::is_symlink(NativePath(full), error))
        return full;
    // canonical follows the whole chain of links; a broken link leaves the full path of the link
    // itself.
    const fs::path target = fs::canonical(NativePath(full), error);
    return error ? full : PathBytes(target);
}

// A page named twice, or named and found by a search too, is one page: its
// first entry stays and the later ones go, so that a run, a dry run, a diff
// and a restore take it once each. It is the same page when its name leads
// to the same place, however it was named.
void KeepEachPageOnce(FoundPages& found)
{
    // One FullPaths is kept for the loop, so pages of the same folder resolve that folder once.
    FullPaths fullPath;
    std::unordered_set<std::string> places;
    std::size_t kept = 0;
    // Compacts in place and keeps the order, and the three vectors stay parallel. Example: a, b, c
    // where c leads where a does: c is skipped, kept ends at 2, and each vector is cut to 2.
    for (std::size_t i = 0; i < found.pages.size(); ++i) {
        if (!places.insert(PlaceOf(found.pages[i], fullPath)).second)
            continue;
        if (kept != i) {
            found.pages[kept] = std::move(found.pages[i]);
            found.identities[kept] = found.identities[i];
            found.searchedFolders[kept] = std::move(found.searchedFolders[i]);
        }
        ++kept;
    }
    found.pages.resize(kept);
    found.identities.resize(kept);
    found.searchedFolders.resize(kept);
}

}  // namespace

void SetPagesFoundHook(std::function<void()> hook)
{
    PagesFoundHook() = std::move(hook);
}

bool AddListedPages(std::vector<std::string>& pages, const PageRunOptions& options, std::ostream& err)
{
    // Tested before the filesFrom check, so -0 given alone is an error even though no list is
    // read.
    if (options.nulSeparated && !options.filesFrom)
        throw UsageError("option '--null' needs '--files-from'");
    if (!options.filesFrom)
        return true;
    // An empty name after --files-from is a usage error; no empty path is opened.
    if (options.filesFrom->empty())
        throw UsageError("option '--files-from' needs a file");
    std::vector<std::string> listed;
    try {
        listed = ListedNames(ListBytes(*options.filesFrom), options.nulSeparated ? '\0' : '\n');
    } catch (const FileError&) {
        // Only FileError is caught here: it is reported under the list's name and the caller gets
        // false; other exceptions pass on.
        ReportCaughtError(err, ListName(*options.filesFrom));
        return false;
    }
    // An empty list is only a note: the result is still true.
    if (listed.empty())
        err << ProgramName << ": no pages named in " << ListName(*options.filesFrom) << '\n';
    pages.insert(pages.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    return true;
}

std::string RealFolderPath(const fs::path& folder)
{
    const std::string given = PathBytes(folder);
    // Network and device roots are returned as given, without canonical.
    if (HasNetworkOrDeviceRoot(given))
        return given;
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    // When canonical fails, for example on a folder that does not exist, the path is only made
    // absolute, with its links unresolved.
    return PathBytes(error ? fs::absolute(folder) : real);
}

std::string FullPaths::operator()(const std::string& path)
{
    // An absolute path stays as it is.
    const fs::path absolute = HasNetworkOrDeviceRoot(path) ? NativePath(path) : currentFolder_ / NativePath(path);
    // A path ending in a separator has no file name, so it is returned made absolute but
    // unresolved.
    if (!absolute.has_filename())
        return PathBytes(absolute);
    // The cache is keyed by the unresolved parent text, and try_emplace leaves the value empty
    // until it is filled here once. Example: "/s/a.html" and "/s/b.html" share the key "/s".
    auto [folder, isNew] = folders_.try_emplace(PathBytes(absolute.parent_path()));
    if (isNew)
        folder->second = RealFolderPath(absolute.parent_path());
    // The file name is kept as given, so a page that is a link stays named by the link.
    return PathBytes(NativePath(folder->second) / absolute.filename());
}

std::string NamedFolderPath(const std::string& folder)
{
    const fs::path given = NativePath(folder);
    // "js/" names the folder js.
    const fs::path named = given.has_filename() || !given.has_relative_path() ? given : given.parent_path();
    // A root, "." or ".." is resolved whole, because appending such a name as given would keep the
    // dot in the path.
    if (!named.has_filename() || named.filename() == "." || named.filename() == "..")
        return RealFolderPath(named);
    // Only the folder above is made real; the folder's own name stays, so a folder that is a link
    // is still reached through it.
    return FullPaths()(PathBytes(named));
}

std::string LinksUnderRecursiveText(std::string_view done)
{
    return "With -r, a link with a page's name is never written through: a link to a page of the tree leaves it to "
           "be "
           + std::string(done)
           + " under its own name, and a link out of the folder, to a file that is no page "
             "of the tree or to nothing is skipped, each with a line that says why (JSON: \"note\").";
}

CLI::Option* AddPageChoiceOptions(CLI::App& table, PageRunOptions& options)
{
    table.add_flag("-r,--recursive", options.recursive,
                   "every argument that is a folder stands for the pages under it: files named as web pages "
                   "(*.htm, *.html, *.shtm, *.shtml, *.php, *.php3, *.php4, *.phtm, *.phtml, *.jsp, *.asp, *.aspx, "
                   "*.cfm, in any letter case), in sorted order; links to folders are not followed, links with a "
                   "page's name and backups (NAME_backup.EXT, NAME_backupN.EXT of a page beside them) are no pages");
    table
        .add_option("--exclude", options.excludes,
                    "with --recursive: leave out the files and folders that match GLOB (repeatable); a GLOB without "
                    "'/' is matched against each name, one with '/' against the path under the folder, one that "
                    "ends in '/' against folders only ('old/': every folder named old); '*' and '?' stop at '/', "
                    "'**' does not, '**/' is any number of folders, none too ('**/old' is old at any depth, the top "
                    "too); a GLOB that matches nothing is told on stderr")
        ->type_name("GLOB")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);  // one pattern each time: the pages follow
    // The lambda holds options by reference, so options must outlive the parse; filesFrom stays
    // empty unless the option is given.
    CLI::Option* filesFrom =
        table
            .add_option_function<std::string>(
                "--files-from", [&options](const std::string& file) { options.filesFrom = file; },
                "take the pages named in FILE too, after those given as arguments ('-': standard input), one per "
                "line; empty lines are skipped")
            ->type_name("FILE");
    table.add_flag("-0,--null", options.nulSeparated,
                   "with --files-from: each name in FILE ends with a NUL byte instead of a line end, "
                   "so that any name can be given");
    return filesFrom;
}

void AddPageOutputOptions(CLI::App& table, PageRunOptions& options)
{
    table.add_flag("--json", options.json,
                   "print one JSON object per page instead of a line: path, blocks, script, backup, error (null "
                   "when not known), and \"dry_run\": true on a dry run (convert --dry-run); bytes that are no UTF-8 "
                   "are written \\udcXX");
    table.add_flag("-q,--quiet", options.quiet,
                   "print neither a line per page nor the progress line that a long run shows on a terminal; errors "
                   "are still printed");
}

FoundPages PagesOfArguments(const std::vector<std::string>& arguments, const PageRunOptions& options)
{
    // An empty pattern is rejected before the -r check, so it is reported even without
    // --recursive.
    if (std::ranges::find(options.excludes, "") != options.excludes.end())
        throw UsageError("option '--exclude' needs a pattern");
    if (!options.recursive) {
        if (!options.excludes.empty())
            throw UsageError("option '--exclude' needs '--recursive'");
    }
    FoundPages all;
    for (const std::string& argument : arguments) {
        // Anything that is not a folder, a missing path too, is taken as a page; its identity and
        // searched folder stay default because no search found it.
        if (!IsFolder(argument)) {
            all.pages.push_back(argument);
            all.identities.emplace_back();
            all.searchedFolders.emplace_back();
        } else if (!options.recursive) {
            all.errors.push_back(argument + " is a folder; add -r to " + std::string(options.verb)
                                 + " the pages under it");
        } else {
            FoundPages found = FindPages({&argument, 1}, options.excludes, options.done);
            // The note is given only when the search also had no errors, so a folder that failed
            // is not told as empty as well.
            if (found.pages.empty() && found.errors.empty())
                all.notes.push_back("no pages found under " + argument);
            all.pages.insert(all.pages.end(), found.pages.begin(), found.pages.end());
            all.identities.insert(all.identities.end(), found.identities.begin(), found.identities.end());
            // Each page of this search gets the real path of the argument folder, one copy per
            // page, parallel to pages.
            all.searchedFolders.insert(all.searchedFolders.end(), found.pages.size(),
                                       RealFolderPath(NativePath(argument)));
            all.errors.insert(all.errors.end(), found.errors.begin(), found.errors.end());
            all.skipped.insert(all.skipped.end(), found.skipped.begin(), found.skipped.end());
            all.usedExcludes.merge(found.usedExcludes);
        }
    }
    // Checked only after every argument is searched, so a glob used in any one folder is not told.
    for (const std::string& glob : options.excludes)
        if (!all.usedExcludes.contains(glob))
            all.notes.push_back("--exclude '" + glob + "' matches nothing under the folders searched");
    KeepEachPageOnce(all);
    if (PagesFoundHook())
        PagesFoundHook()();
    return all;
}

RunOutput::RunOutput(Streams streams, const PageRunOptions& options, const std::vector<std::string>& pages)
    : streams_(streams), json_(options.json), dryRun_(options.dryRun), quiet_(options.quiet),
      outIsTerminal_(IsTerminal(1))
{
    // Without a terminal on stderr, or with -q, sizes_ stays empty and progress_ null, so PageDone
    // does nothing.
    if (options.quiet || !IsTerminal(2))
        return;
    sizes_ = SizesOf(pages);
    progress_ = std::make_unique<ProgressLine>(streams.err, true, pages.size(),
                                               std::accumulate(sizes_.begin(), sizes_.end(), std::uint64_t{0}),
                                               TerminalLineErase());
}

// Report text on stdout. Where stdout and the progress line share a
// terminal, the line is taken away first and the text goes out at once: text
// left in stdout's buffer would reach the screen later, in the middle of a
// progress line, and the next erase would cut it.
void RunOutput::Print(std::string_view text)
{
    // The clear and the flush are needed only when stdout is the same terminal as the progress
    // line; piped output keeps its buffering.
    const bool sharesScreen = progress_ && outIsTerminal_;
    if (sharesScreen)
        progress_->Clear();
    streams_.out << text;
    if (sharesScreen)
        streams_.out.flush();
}

void RunOutput::Line(std::string_view text)
{
    if (!json_ && !quiet_)
        Print(std::string(text) + '\n');
}

void RunOutput::JsonLine(std::initializer_list<JsonMember> members)
{
    if (!json_)
        return;
    std::vector<JsonMember> line(members);
    // The dry_run member goes after the given members.
    if (dryRun_)
        line.push_back({"dry_run", "true", true});
    Print(JsonObjectLine(line));
}

void RunOutput::Text(std::string_view text)
{
    // Unlike Line and JsonLine, Text prints with --json and with -q.
    Print(text);
}

void RunOutput::Skipped(const SkippedFile& file, std::optional<int> blocks)
{
    Line(file.path + ": " + file.reason);
    JsonLine({{"path", file.path},
              {"blocks", blocks ? std::optional(std::to_string(*blocks)) : std::nullopt, true},
              {"script", std::nullopt},
              {"backup", std::nullopt},
              {"error", std::nullopt},
              {"note", file.reason}});
}

void RunOutput::SkippedBySearch(const FoundPages& found, FullPaths& fullPath)
{
    for (const SkippedFile& skipped : found.skipped)
        Skipped({fullPath(skipped.path), skipped.reason});
}

void RunOutput::Error(std::string_view message)
{
    // stdout is flushed before stderr, so the message follows the report text already printed when
    // both reach one screen.
    if (progress_)
        progress_->Clear();
    streams_.out.flush();
    streams_.err << ProgramName << ": " << message << '\n';
}

bool RunOutput::SearchOutcome(const FoundPages& found)
{
    for (const std::string& note : found.notes)
        Error(note);
    for (const std::string& error : found.errors)
        SearchError(error);
    return found.errors.empty();
}

void RunOutput::SearchError(std::string_view message)
{
    // With --json the error is also an object with a null path, so a reader of stdout sees it;
    // Error then prints it on stderr.
    JsonLine({{"path", std::nullopt},
              {"blocks", std::nullopt},
              {"script", std::nullopt},
              {"backup", std::nullopt},
              {"error", std::string(message)}});
    Error(message);
}

void RunOutput::PageDone(std::optional<int> blocks)
{
    // The bound makes calls after the last page, or any call when there is no progress line, do
    // nothing.
    if (progress_ && pagesDone_ < sizes_.size())
        progress_->PageDone(blocks, sizes_[pagesDone_++]);
}

}  // namespace sorvane::cli
