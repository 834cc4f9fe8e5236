// sorvane-cli serve [--port N] [--open[=PAGE]] [DIR]
#pragma once

#include "commandLine.h"

namespace sorvane::cli {

// The command's synopsis and description, for the help.
std::string ServeHelp();

int RunServe(Arguments arguments, Streams streams);

}  // namespace sorvane::cli
