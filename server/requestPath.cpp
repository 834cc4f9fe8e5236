/*
 * Turns a request target's path into names under the served folder: it splits at the raw slashes
 * first, then percent-decodes each piece, and refuses the whole path on a bad escape or on a name
 * that could leave the folder.
 */
#include "requestPath.h"

namespace sorvane::server {
namespace {

int HexValue(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
}

std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        // high is checked first, so text[i + 2] is read only when it is in range; "%4" at the end
        // and "%G1" both fail.
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        // "%2F" gives 2*16+15 = 47, a slash, which IsServableName then refuses.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

bool IsServableName(std::string_view name)
{
    return name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<RequestPath> ReadRequestPath(std::string_view target)
{
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (!path.starts_with('/'))
        return std::nullopt;
    RequestPath request{.endsWithSlash = path.ends_with('/')};
    for (std::size_t at = 1; at < path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view raw = path.substr(at, end - at);
        at = end + 1;
        // Pieces between doubled slashes or after the last slash are skipped: "/a//b/" gives a and
        // b, and "/" gives none.
        if (raw.empty())
            continue;
        std::optional<std::string> name = PercentDecoded(raw);
        if (!name || !IsServableName(*name))
            return std::nullopt;
        request.names.push_back(std::move(*name));
    }
    return request;
}

}  // namespace sorvane::server
