/*
 * Gives a file's Content-Type by looking up the text after its last dot in a fixed table of
 * lowercase extensions, ASCII letter case aside; a name with no match, or with no dot, gets
 * application/octet-stream.
 */
#include "mediaTypes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sorvane::server {
namespace {

// The Flash player emulator loads its engine as .wasm and refuses it under
// any type but application/wasm; the movies it plays are .swf.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> MediaTypes{{
    {"htm", "text/html"},
    {"html", "text/html"},
    {"xhtml", "application/xhtml+xml"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"xml", "application/xml"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"swf", "application/x-shockwave-flash"},
    {"flv", "video/x-flv"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/vnd.microsoft.icon"},
    {"bmp", "image/bmp"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
}};

bool SameLetters(std::string_view a, std::string_view lowerCase)
{
    // The lengths must match first, so "htm" never equals "html". Only a is folded: adding 32
    // turns 'A'..'Z' into 'a'..'z', so the table's extensions must stay lowercase.
    return std::ranges::equal(a, lowerCase,
                              [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower; });
}

}  // namespace

std::string_view MediaTypeOf(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // The last dot counts, so "clip.old.swf" gives "swf"; no dot, or a dot at the very end, gives
    // an empty extension that matches no row.
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
    const auto found = std::ranges::find_if(MediaTypes,
                                            [&](const auto& row) { return SameLetters(extension, row.first); });
    // The first matching row wins.
    return found == MediaTypes.end() ? "application/octet-stream" : found->second;
}

}  // namespace sorvane::server
