// The Content-Type the preview server gives each kind of file.
#pragma once

#include <string_view>

namespace sorvane::server {

// The media type of a file by its name's extension, letter case aside;
// application/octet-stream for any other. Pages and scripts get no charset:
// their bytes go as they are and the browser reads the page's own.
std::string_view MediaTypeOf(std::string_view fileName);

}  // namespace sorvane::server
