// The path of a request to the preview server, read into the names it walks
// from the served folder, before any file is looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::server {

struct RequestPath {
    std::vector<std::string> names;  // each percent-decoded, none empty, "." or ".."
    bool endsWithSlash = false;      // "/" and "/docs/" name folders as such
};

// The names of target's path (the part before "?" or "#"), split at its
// slashes before they are percent-decoded, so that an encoded slash stays
// inside a name and is refused there. Nothing when the path does not start
// with "/", has a bad escape, or a name is "." or "..", or holds a slash, a
// backslash (a separator to Windows and to some browsers) or a NUL byte:
// such a request never reaches a file.
std::optional<RequestPath> ReadRequestPath(std::string_view target);

}  // namespace sorvane::server
