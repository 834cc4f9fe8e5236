// A local web server for previewing a converted site in a browser: the Flash
// player emulator refuses pages opened as files and needs its .wasm served
// as application/wasm. It listens on 127.0.0.1 alone and answers GET and
// HEAD (with byte ranges) with the files of one folder, never one outside
// it. Used by `sorvane-cli serve`; no Qt, so that the wizard can use it too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::server {

// One request answered, for the log.
struct ServedRequest {
    std::string_view method;
    std::string_view target;  // as the client sent it, control bytes as %XX
    int status = 0;
    std::uint64_t bytes = 0;  // of the body sent
};
using RequestLog = std::function<void(const ServedRequest&)>;

// The port asked for cannot be listened on (taken, or not allowed).
class PortUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreviewServer {
public:
    // Serves the folder at folder (std::runtime_error with the system's
    // reason when it cannot be opened). log is told of every request
    // answered, from the thread that answered it.
    PreviewServer(const std::string& folder, RequestLog log);
    ~PreviewServer();  // stops it
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port) and answers requests on
    // threads of its own until Stop. Returns once it answers; throws
    // PortUnavailable when the port cannot be had.
    void Start(int port);
    // The port it listens on, once started.
    int Port() const;
    // Stops answering and waits for the requests under way.
    void Stop();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The server's address with page (a path relative to the served folder,
// "/"-separated; "" for the folder itself) made into a URL path:
// "http://127.0.0.1:8000/news/index.htm".
std::string AddressOf(int port, std::string_view page = {});

}  // namespace sorvane::server
