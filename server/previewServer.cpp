// The HTTP side is cpp-httplib (Debian libcpp-httplib-dev, MIT). Two parts
// of a file server are this file's own, not the library's mount points:
// which file a request reaches (siteFolder.h: a mount point follows any link
// and serves FIFOs and devices under the folder), and byte ranges, which
// cpp-httplib 0.11 neither checks against the file's size (a range past
// the end is answered 206 with a length it cannot send) nor clips. Every
// body therefore goes out through a provider with its Content-Length set
// here, which the library sends as it is: a file is read piece by piece, so a
// small range of a large file reads only that range.
#include "previewServer.h"

#include "mediaTypes.h"
#include "requestPath.h"
#include "siteFolder.h"
#include "unitACConvertor.h"

#include <httplib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include <sys/socket.h>

namespace sorvane::server {
namespace {

constexpr std::string_view Host = "127.0.0.1";
constexpr std::size_t ReadPiece = 64 * 1024;
// Folders are shown by their index page when they have one.
constexpr std::array<std::string_view, 2> IndexPages{"index.html", "index.htm"};

constexpr char Hex[] = "0123456789ABCDEF";

void AppendPercent(std::string& out, unsigned char byte)
{
    out.append({'%', Hex[byte >> 4], Hex[byte & 0xF]});
}

// The bytes of a URL path that need no escape.
bool IsPlainInPath(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos;
}

// A request's target as the log shows it: no byte that a terminal acts on.
std::string Printable(std::string_view target)
{
    std::string printable;
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            AppendPercent(printable, byte);
        else
            printable += c;
    }
    return printable;
}

// The part of a file a request asks for: all of it, one range of it, or a
// range that the file cannot satisfy (416).
struct Span {
    int status = 200;
    std::uint64_t first = 0, count = 0;
};

// One range is answered with those bytes, clipped at the file's end; several
// ranges get the whole file, as HTTP allows (a browser asks for one).
Span SpanOf(const httplib::Ranges& ranges, std::uint64_t size)
{
    if (ranges.size() != 1)
        return {.status = 200, .first = 0, .count = size};
    const auto [first, last] = ranges.front();  // -1: not given
    if (first < 0) {                            // the last `last` bytes
        if (last <= 0 || size == 0)
            return {.status = 416};
        const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(last), size);
        return {.status = 206, .first = size - count, .count = count};
    }
    const auto start = static_cast<std::uint64_t>(first);
    if (start >= size)
        return {.status = 416};
    const std::uint64_t end = last < 0 ? size - 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(last), size - 1);
    return {.status = 206, .first = start, .count = end - start + 1};
}

// Sends count bytes that provide writes, with Content-Length set here so
// that the library neither ranges nor measures them again.
void Send(httplib::Response& response, int status, std::string_view type, std::uint64_t count,
          std::function<bool(std::uint64_t offset, httplib::DataSink& sink)> provide)
{
    response.status = status;
    response.set_header("Content-Length", std::to_string(count));
    response.set_header("Cache-Control", "no-cache");
    response.set_content_provider(std::string(type),
                                  [count, provide = std::move(provide)](std::size_t offset, httplib::DataSink& sink) {
                                      if (offset >= count) {
                                          sink.done();
                                          return true;
                                      }
                                      return provide(offset, sink);
                                  });
}

void SendText(httplib::Response& response, int status, std::string_view type, std::string text)
{
    auto body = std::make_shared<const std::string>(std::move(text));
    Send(response, status, type, body->size(), [body](std::uint64_t offset, httplib::DataSink& sink) {
        return sink.write(body->data() + offset, body->size() - offset);
    });
}

void SendError(httplib::Response& response, int status, const std::string& why)
{
    SendText(response, status, "text/plain", std::to_string(status) + ": " + why + '\n');
}

void SendFile(const httplib::Request& request, httplib::Response& response, const Found& file, std::string_view name)
{
    const Span span = SpanOf(request.ranges, file.size);
    response.set_header("Accept-Ranges", "bytes");
    if (span.status == 416) {
        response.set_header("Content-Range", "bytes */" + std::to_string(file.size));
        return SendError(response, 416, "the file has " + std::to_string(file.size) + " bytes");
    }
    if (span.status == 206)
        response.set_header("Content-Range", "bytes " + std::to_string(span.first) + '-'
                                                 + std::to_string(span.first + span.count - 1) + '/'
                                                 + std::to_string(file.size));
    Send(response, span.status, MediaTypeOf(name), span.count,
         [handle = file.handle, span](std::uint64_t offset, httplib::DataSink& sink) {
             std::array<char, ReadPiece> piece;
             const long read = handle->ReadAt(span.first + offset, piece.data(),
                                              std::min<std::uint64_t>(piece.size(), span.count - offset));
             // A file cut short meanwhile ends the connection: the client sees
             // fewer bytes than promised, never other bytes.
             return read > 0 && sink.write(piece.data(), static_cast<std::size_t>(read));
         });
}

std::string ListingPage(const std::string& shownPath, bool atRoot, const std::vector<SiteEntry>& entries)
{
    const std::string title = "Index of " + EscapeHtmlAttribute(shownPath);
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title
                       + "</title></head>\n<body><h1>" + title + "</h1>\n<ul>\n";
    if (!atRoot)
        page += "<li><a href=\"../\">../</a></li>\n";
    for (const SiteEntry& entry : entries) {
        const std::string slash = entry.folder ? "/" : "";
        // "./" keeps a name with a colon from reading as a scheme.
        page += "<li><a href=\"./" + EscapeUrlAttribute(entry.name, PathStyle::Posix) + slash + "\">"
                + EscapeHtmlAttribute(entry.name) + slash + "</a></li>\n";
    }
    return page + "</ul>\n</body></html>\n";
}

std::string ShownPath(const RequestPath& path)
{
    std::string shown = "/";
    for (const std::string& name : path.names)
        shown += name + '/';
    return shown;
}

std::uint64_t BodyBytes(const httplib::Request& request, const httplib::Response& response)
{
    if (request.method == "HEAD")
        return 0;
    const std::string length = response.get_header_value("Content-Length");
    return length.empty() ? response.body.size() : std::stoull(length);
}

}  // namespace

struct PreviewServer::Parts {
    SiteFolder site;
    RequestLog log;
    httplib::Server http;
    std::thread listening;
    std::atomic<bool> listeningEnded = false;
    int port = 0;

    void Answer(const httplib::Request& request, httplib::Response& response) const;
    void AnswerFolder(const httplib::Request& request, httplib::Response& response, RequestPath& path,
                      const Found& folder) const;
};

void PreviewServer::Parts::Answer(const httplib::Request& request, httplib::Response& response) const
{
    std::optional<RequestPath> path = ReadRequestPath(request.target);
    if (!path)
        return SendError(response, 400, "the path names no file inside the served folder");
    const Found found = site.Find(path->names);
    switch (found.kind) {
    case Found::Kind::File: return SendFile(request, response, found, path->names.back());
    case Found::Kind::Folder: return AnswerFolder(request, response, *path, found);
    case Found::Kind::Missing: return SendError(response, 404, "no such file");
    case Found::Kind::Outside: return SendError(response, 403, "a link that leads out of the served folder");
    case Found::Kind::NotRegular: return SendError(response, 403, "not a regular file");
    case Found::Kind::Unreadable: return SendError(response, 403, std::system_category().message(found.error));
    }
}

// A folder's address ends in "/", so that its pages' relative links resolve
// inside it; then its index page, or a listing.
void PreviewServer::Parts::AnswerFolder(const httplib::Request& request, httplib::Response& response, RequestPath& path,
                                        const Found& folder) const
{
    if (!path.endsWithSlash) {
        const std::string_view target = request.target;
        const std::size_t pathEnd = std::min(target.find_first_of("?#"), target.size());
        response.set_header("Location",
                            std::string(target.substr(0, pathEnd)) + '/' + std::string(target.substr(pathEnd)));
        return SendError(response, 301, "a folder");
    }
    for (const std::string_view index : IndexPages) {
        path.names.emplace_back(index);
        const Found page = site.Find(path.names);
        if (page.kind == Found::Kind::File)
            return SendFile(request, response, page, index);
        path.names.pop_back();
    }
    try {
        SendText(response, 200, "text/html; charset=utf-8",
                 ListingPage(ShownPath(path), path.names.empty(), SiteFolder::List(*folder.handle)));
    } catch (const std::runtime_error& error) {
        SendError(response, 403, error.what());
    }
}

PreviewServer::PreviewServer(const std::string& folder, RequestLog log)
    : parts_(new Parts{.site = SiteFolder(folder), .log = std::move(log)})
{
    Parts& parts = *parts_;
    parts.http.Get(".*", [&parts](const httplib::Request& request, httplib::Response& response) {
        parts.Answer(request, response);
    });
    parts.http.set_logger([&parts](const httplib::Request& request, const httplib::Response& response) {
        if (parts.log)
            parts.log({request.method, Printable(request.target), response.status, BodyBytes(request, response)});
    });
    // An idle connection of a browser holds a thread of the server until it
    // times out; Stop waits for those threads.
    parts.http.set_keep_alive_timeout(1);
    // The library's own options add SO_REUSEPORT, with which a second server
    // would share a port in use instead of being refused it. SO_REUSEADDR
    // alone lets a server started again at once have its port back.
    parts.http.set_socket_options([](int socket) {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
}

PreviewServer::~PreviewServer()
{
    Stop();
}

void PreviewServer::Start(int port)
{
    Parts& parts = *parts_;
    errno = 0;
    const bool bound = port == 0 ? (parts.port = parts.http.bind_to_any_port(std::string(Host))) > 0
                                 : parts.http.bind_to_port(std::string(Host), parts.port = port);
    if (!bound) {
        const std::string reason = errno != 0 ? std::system_category().message(errno) : "the port is in use";
        throw PortUnavailable("cannot listen on " + std::string(Host) + ':' + std::to_string(port) + ": " + reason);
    }
    parts.listening = std::thread([&parts] {
        parts.http.listen_after_bind();
        parts.listeningEnded = true;
    });
    // Stop before the server runs would find nothing to stop.
    while (!parts.http.is_running() && !parts.listeningEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (parts.listeningEnded) {
        parts.listening.join();
        throw PortUnavailable("cannot listen on " + std::string(Host) + ':' + std::to_string(parts.port));
    }
}

int PreviewServer::Port() const
{
    return parts_->port;
}

void PreviewServer::Stop()
{
    parts_->http.stop();
    if (parts_->listening.joinable())
        parts_->listening.join();
}

std::string AddressOf(int port, std::string_view page)
{
    std::string address = "http://" + std::string(Host) + ':' + std::to_string(port) + '/';
    for (const char c : page.substr(page.starts_with('/') ? 1 : 0)) {
        if (IsPlainInPath(static_cast<unsigned char>(c)))
            address += c;
        else
            AppendPercent(address, static_cast<unsigned char>(c));
    }
    return address;
}

}  // namespace sorvane::server
