/*
 * Runs one command line: the first argument is --help, --version or the name of one of the
 * commands in the table, whose run function gets the remaining arguments and the two streams. A
 * UsageError that a command throws becomes a two-line message and the usage status, while
 * DescribeError and ReportCaughtError turn other caught exceptions into one line for the commands
 * that call them. RunProgram sets up the process before the command runs and closes standard
 * output after it, so a write that fails only at closing still changes the exit status.
 */
#include "commandLine.h"

#include "convertCommand.h"
#include "generateCommand.h"
#include "infoCommand.h"
#include "nativePath.h"
#include "progressLine.h"
#include "restoreCommand.h"
#include "serveCommand.h"
#include "standardOutput.h"
#include "systemConsole.h"
#include "unitACConvertor.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <new>

namespace sorvane::cli {
namespace {

// Each entry holds the command's name, its help function and its run function; the help lists the
// commands in this order.
constexpr std::array<Command, 5> Commands{{
    {"convert", ConvertHelp, RunConvert},
    {"restore", RestoreHelp, RunRestore},
    {"generate", GenerateHelp, RunGenerate},
    {"info", InfoHelp, RunInfo},
    {"serve", ServeHelp, RunServe},
}};

const Command* FindCommand(std::string_view name)
{
    // The projection compares whole names exactly, so an abbreviation or a different case of a
    // name finds nothing and gets the unknown-command error.
    const auto found = std::ranges::find(Commands, name, &Command::name);
    return found == Commands.end() ? nullptr : &*found;
}

void PrintHelp(std::ostream& out)
{
    out << "Usage: " << ProgramName << " COMMAND [OPTION]... [ARGUMENT]...\n"
        << "       " << ProgramName << " COMMAND --help\n"
        << "       " << ProgramName << " --help | --version\n\n"
        << "Converts web pages so that their Flash movies are written by script,\n"
        << "generates the script and paste snippet of one Flash movie, and serves a\n"
        << "converted site to a browser on this computer.\n\n"
        << "Commands:\n";
    // A command's help function returns its whole help text (ConvertHelp, for one, returns the
    // option table's synopsis, description and option lines), so each command's block follows the
    // program name here.
    for (const Command& command : Commands)
        out << "  " << ProgramName << ' ' << command.help() << '\n';
    out << "Options:\n"
        << "  -h, --help    show this help; after a command, that command's help\n"
        << "  --version     show the version\n"
        << "An option's value follows it as the next argument or after '=' (--width=550).\n"
        << "An argument '--' ends the options: every argument after it is a page or movie.\n\n"
        << "Examples:\n"
        << "  " << ProgramName << " convert site/index.htm site/news.htm\n"
        << "  " << ProgramName << " convert --no-backup --script-dir site/js site/*.htm\n"
        << "  " << ProgramName << " convert --dry-run --recursive --exclude 'old/**' site\n"
        << "  " << ProgramName << " convert --diff -r site > changes.diff\n"
        << "  " << ProgramName << " restore --recursive site\n"
        << "  " << ProgramName << " generate --width 550 --height 400 site/intro.swf > snippet.html\n"
        << "  " << ProgramName << " serve --open site\n\n"
        << "Exit status: 0 when everything was done, 1 when some page or the movie's script\n"
        << "failed or a page to restore has no backup, 2 on a usage error.\n"
        << "The manual page " << ProgramName << "(1) tells more.\n";
}

// "sorvane-cli: convert: MESSAGE" and where to read more; the command's
// name is left out when the error came before it was known.
int ReportUsageError(std::ostream& err, std::string_view command, std::string_view message)
{
    // The command's name goes into both lines: with "convert" the hint reads "Try 'PROG convert
    // --help'"; with no command it reads "Try 'PROG --help'".
    const std::string commandName = command.empty() ? "" : std::string(command) + ' ';
    err << ProgramName << ": " << (command.empty() ? "" : std::string(command) + ": ") << message << "\n"
        << "Try '" << ProgramName << ' ' << commandName << "--help' for more information.\n";
    return BadUsage;
}

// Ends the run whose standard output lost its reader (`| head`) as it ends
// cat: quietly, by SIGPIPE, so the shell sees the same status. Where there
// is no SIGPIPE, quietly with status 1.
int EndAsReaderGone()
{
    RaiseLostReaderSignal();
    return SomeFailed;
}

}  // namespace

int RunCommandLine(Arguments arguments, Streams streams)
{
    if (arguments.empty())
        return ReportUsageError(streams.err, {}, "no command given");
    const std::string& first = arguments.front();
    // Only the first argument is checked here; a --help after a command name is read by that
    // command's option table.
    if (first == "--help" || first == "-h") {
        PrintHelp(streams.out);
        return Success;
    }
    if (first == "--version") {
        streams.out << ProgramName << ' ' << SORVANE_VERSION << '\n';
        return Success;
    }
    const Command* command = FindCommand(first);
    if (command == nullptr)
        return ReportUsageError(streams.err, {}, "unknown command '" + first + "'");
    try {
        // subspan(1) drops the command's name. Only UsageError is caught, so any other exception
        // leaves this function to the caller.
        return command->run(arguments.subspan(1), streams);
    } catch (const UsageError& error) {
        return ReportUsageError(streams.err, command->name, error.what());
    }
}

int RunProgram(Arguments arguments)
{
    // This setup runs once, before any command reads its arguments.
    AllowManyOpenFiles();
    KeepFreedMemory();
    // A reader that went away ends the run after the pages are converted
    // (EndAsReaderGone), not between two pages.
    IgnoreLostReaderSignal();
    RemoveTempFilesOnInterrupt();
    // The notice about a lock wait is shown only when standard error is a terminal, and it is
    // flushed at once because the run is blocked while it waits.
    if (IsTerminal(2))
        NoticeLongLockWaits([](const std::string& folder) {
            std::cerr << MessageLineStart(TerminalLineErase()) << ProgramName
                      << ": waiting for another program to finish with the script folder " << folder << '\n'
                      << std::flush;
        });
    StandardOutput out;
    // Commands write their output through the stream that StandardOutput owns, while error
    // messages go straight to std::cerr.
    int status = RunCommandLine(arguments, {out.Stream(), std::cerr});
    // Close reports a failure as non-empty text, and this runs after the command has returned.
    if (const std::string failure = out.Close(); !failure.empty()) {
        // A lost reader ends the run through EndAsReaderGone, whatever status the command
        // returned.
        if (out.ReaderGone())
            return EndAsReaderGone();
        std::cerr << ProgramName << ": cannot write to standard output: " << failure << '\n';
        // A failed command keeps its own status; only a Success becomes SomeFailed.
        if (status == Success)
            status = SomeFailed;
    }
    return status;
}

std::string DescribeError(const std::exception_ptr& error, std::string_view subject)
{
    try {
        // The exception is rethrown so the handlers below can pick it by type. std::bad_alloc is
        // caught before std::exception because it derives from it; in the other order its bare
        // what() text would be used.
        std::rethrow_exception(error);
    } catch (const FileError& fileError) {
        // A FileError's text is used as it stands, with ": reason" appended only when the reason
        // is non-empty; subject is used only for memory and unknown errors.
        return fileError.reason().empty() ? fileError.what()
                                          : std::string(fileError.what()) + ": " + fileError.reason();
    } catch (const std::bad_alloc&) {
        return std::string(subject) + ": " + std::string(NotEnoughMemoryText);
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return std::string(subject) + ": unexpected error";
    }
}

int ReportCaughtError(std::ostream& err, std::string_view subject)
{
    // Must be called inside a catch handler, so that current_exception holds the error being
    // handled; the result is always SomeFailed.
    err << ProgramName << ": " << DescribeError(std::current_exception(), subject) << '\n';
    return SomeFailed;
}

}  // namespace sorvane::cli
