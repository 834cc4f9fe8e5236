// serve in the Windows build: the preview server's HTTP library comes from
// Debian for Linux alone (server/CMakeLists.txt), so the command only says
// that it is not there.
#include "serveCommand.h"

namespace sorvane::cli {

std::string ServeHelp()
{
    return "serve [--port N] [--open[=PAGE]] [DIR]\n"
           "      Not part of the Windows build: serving a folder to a browser needs the Linux build.\n";
}

int RunServe(Arguments, Streams streams)
{
    streams.err << ProgramName << ": serve: not part of the Windows build: serving a folder to a browser needs "
                << "the Linux build\n";
    return SomeFailed;
}

}  // namespace sorvane::cli
