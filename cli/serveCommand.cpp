/*
 * Parses serve's command line and serves one folder until the process is interrupted. RunServe
 * builds a ServeCommandLine, whose constructor registers --port, --open and the optional DIR. When
 * Parse returns false, the command ends with Success without serving. Serve then holds SIGINT and
 * SIGTERM and builds the server with a callback that writes one log line per request. It picks a
 * port through Start, prints the address and may launch a browser. It then blocks in
 * WaitForInterrupt and stops the server.
 */
#include "serveCommand.h"

#include "optionTable.h"
#include "previewServer.h"
#include "systemConsole.h"

#include <mutex>

namespace sorvane::cli {
namespace {

using server::PreviewServer;

// Without --port: the first free one of 8000 to 8019, else any free port.
constexpr int DefaultPort = 8000;
// The loop in Start tries DefaultPort up to, but not including, DefaultPort + DefaultPortsTried:
// 8000 to 8019.
constexpr int DefaultPortsTried = 20;
// What --open without a page stands for: the served folder itself.
constexpr std::string_view FolderPage = "/";

// serve's table: --port, --open and the help, the folder or none.
struct ServeCommandLine {
    std::vector<std::string> folders;
    int port = DefaultPort;
    std::string page;
    CLI::Option* portOption = nullptr;
    CLI::Option* openOption = nullptr;
    OptionTable table{
        "serve",
        "Serves the folder DIR (without DIR, the current folder) to the web browsers of this computer alone, on "
        "127.0.0.1, so that converted pages can be seen playing: the Flash player emulator does not play pages "
        "opened as files. GET and HEAD requests and byte ranges are answered with the files under DIR, of the "
        "types a browser needs (.wasm as application/wasm, .swf as application/x-shockwave-flash), never with a "
        "file outside DIR (no '..', no link that leads out, no FIFO or device); a folder without an index page "
        "(index.html, index.htm) is listed. Prints the address on standard output and a line per request on "
        "standard error: method, path, status, bytes sent. Ctrl+C ends it."};

    ServeCommandLine()
    {
        // The option is kept so that Start can tell whether --port was given at all. Its default
        // of 8000 alone cannot tell "--port 8000" apart from no option.
        portOption = table.Options()
                         .add_option("--port", port,
                                     "listen on port N, 0 for any free port; without it, the first free one of "
                                     "8000 to 8019, else any free port")
                         ->type_name("N")
                         ->check(CLI::Range(0, 65535).description(""));
        // "{/}" is the flag's default value: a bare --open puts "/" into page, while
        // --open=intro/index.htm puts that path there. option_text only changes how the option
        // shows in the help.
        openOption = table.Options().add_flag("--open{" + std::string(FolderPage) + "}", page,
                                              "open the address in the default web browser (the program that the "
                                              "environment variable BROWSER names, else xdg-open); with =PAGE, the "
                                              "page PAGE of DIR (--open=intro/index.htm)");
        openOption->option_text("--open[=PAGE]");
        // Only the first operand is served; an empty vector means ".".
        table.OptionalOperand("DIR", folders);
    }
};

// A port given is the one to have; else the first free default port.
void Start(PreviewServer& server, const ServeCommandLine& commandLine)
{
    // A port that was asked for gets no fallback: its failure propagates to Serve's catch.
    if (commandLine.portOption->count() > 0)
        return server.Start(commandLine.port);
    // A PortUnavailable moves on to the next port. For example, with 8000 and 8001 taken, 8002 is
    // started. Any other exception leaves the loop.
    for (int port = DefaultPort; port < DefaultPort + DefaultPortsTried; ++port) {
        try {
            return server.Start(port);
        } catch (const server::PortUnavailable&) {}
    }
    // All 20 defaults were taken: port 0 lets the system pick one, which server.Port() reports
    // afterwards.
    server.Start(0);
}

int Serve(const ServeCommandLine& commandLine, Streams streams)
{
    const std::string folder = commandLine.folders.empty() ? "." : commandLine.folders.front();
    std::mutex logLines;  // requests are answered on several threads at once
    try {
        // Done before the server exists, so that threads it starts inherit the blocked mask and
        // the signals reach WaitForInterrupt's sigwait instead of ending the process.
        HoldInterrupts();
        PreviewServer server(folder, [&](const server::ServedRequest& request) {
            const std::lock_guard lock(logLines);
            streams.err << request.method << ' ' << request.target << ' ' << request.status << ' ' << request.bytes
                        << '\n'
                        << std::flush;
        });
        Start(server, commandLine);
        streams.out << "Serving " << folder << " at " << server::AddressOf(server.Port()) << " ; Ctrl+C ends it\n"
                    << std::flush;
        if (commandLine.openOption->count() > 0) {
            if (const std::string failure = OpenInBrowser(server::AddressOf(server.Port(), commandLine.page));
                !failure.empty()) {
                // The browser failure shares streams.err with request lines written on server
                // threads, so it takes the same lock.
                const std::lock_guard lock(logLines);
                streams.err << ProgramName << ": cannot start a web browser: " << failure << '\n' << std::flush;
            }
        }
        WaitForInterrupt();
        server.Stop();
        return Success;
    } catch (...) {
        // Any exception, from a bad folder to a port that cannot be bound, becomes the exit status
        // via ReportCaughtError, with the folder as context.
        return ReportCaughtError(streams.err, folder);
    }
}

}  // namespace

std::string ServeHelp()
{
    return ServeCommandLine().table.Help();
}

int RunServe(Arguments arguments, Streams streams)
{
    ServeCommandLine commandLine;
    if (!commandLine.table.Parse(arguments, streams.out))
        return Success;
    return Serve(commandLine, streams);
}

}  // namespace sorvane::cli
