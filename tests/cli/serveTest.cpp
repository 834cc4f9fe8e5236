// sorvane-cli serve as a separate program, asked by real HTTP requests on
// 127.0.0.1 (cpp-httplib's client), ended by Ctrl+C as a user ends it.
#include "cliFixture.h"
#include "converterTestKit.h"
#include "namedRow.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testkit::ReadFile;
using testkit::WriteFile;

// The small files served by the rows below; each is compared whole against the body that is
// received.
constexpr std::string_view Page = "<p>news</p>\n";
constexpr std::string_view Movie = "FWS\x0a\x10\x00\x00\x00movie";
// The length 8 is given because the bytes hold NULs: built from the literal alone, the view would
// stop at the first byte and be empty.
constexpr std::string_view Engine = std::string_view("\0asm\x01\0\0\0", 8);
constexpr std::string_view IndexPage = "<p>home</p>\n";
// Over 3 MiB: more than one piece of the server's reads, and not a multiple of one.
constexpr std::size_t LargeSize = 3 * 1024 * 1024 + 5;

// Bytes that differ from place to place, so that a range from elsewhere
// in the file cannot pass for the one asked for.
std::string LargeFile()
{
    // A linear congruential sequence whose top byte of each state becomes one byte of the file.
    // The seed is fixed, so every call returns the same 3145733 bytes (3 * 1048576 + 5), and tests
    // may build the file again to compare.
    std::string bytes(LargeSize, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Each test gets a fresh scratch folder holding site/ and the file beside it. Start launches serve
// and learns its port, the client helpers talk to it, and TearDown or Interrupt ends it.
class ServeTest : public CliTest {
protected:
    // The served folder site/ and, beside it, a file that must never be served.
    void SetUp() override
    {
        fs::create_directories(site / "player");
        fs::create_directories(site / "docs" / "pictures");
        WriteFile(site / "index.htm", IndexPage);
        WriteFile(site / "news.htm", Page);
        WriteFile(site / "intro.swf", Movie);
        WriteFile(site / "player" / "engine.wasm", Engine);
        WriteFile(site / "docs" / "a<b>&\"c\".htm", Page);
        WriteFile(site / "big.bin", LargeFile());
        WriteFile(folder / "secret.txt", "secret");
        // inside.swf and alias resolve within site/, so they are served. out.txt (relative) and
        // full.txt (absolute) resolve to secret.txt outside it, which the LinkOut and
        // FullPathLinkOut rows expect to be refused with 403.
        fs::create_symlink("player/../intro.swf", site / "inside.swf");
        fs::create_directory_symlink("player", site / "alias");
        fs::create_symlink("../secret.txt", site / "out.txt");
        fs::create_symlink(folder / "secret.txt", site / "full.txt");
        // A named pipe, which the Fifo row expects to be refused. If it cannot be made, the ASSERT
        // stops the test before any request.
        ASSERT_EQ(::mkfifo((site / "pipe").c_str(), 0600), 0);
    }

    void TearDown() override
    {
        // Only a server that a test left running is ended here. A test that called Interrupt
        // itself has already waited for it, so IsRunning is false.
        if (server && server->IsRunning()) {
            EXPECT_EQ(Interrupt(), 0) << ReadFile(output / "err");
        }
    }

    // Starts serve with the arguments in the scratch folder; the port of the
    // address it prints, 0 when it prints none within ten seconds.
    int Start(const std::vector<std::string_view>& arguments)
    {
        // The program's standard output and error go to files in the output folder, which are
        // polled below and read later for the log and error text.
        server = std::make_unique<testkit::StartedProgram>(SORVANE_CLI, arguments, folder.path(), output / "out",
                                                           output / "err");
        // regex_match must match the whole of the output so far. The printed line must therefore
        // be the only thing written, and it must be complete with its newline, before the port is
        // taken.
        const std::regex address(R"(Serving .* at http://127\.0\.0\.1:(\d+)/ ; Ctrl\+C ends it\n)");
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until && server->IsRunning(); std::this_thread::sleep_for(10ms)) {
            std::smatch match;
            const std::string out = fs::exists(output.path() / "out") ? ReadFile(output / "out") : "";
            if (std::regex_match(out, match, address))
                return std::stoi(match[1]);
        }
        ADD_FAILURE() << "no address printed; standard error: " << ReadFile(output / "err");
        return 0;
    }

    // A client of the server that serve({"site"}) started, sending paths as
    // they are written.
    std::unique_ptr<httplib::Client> ServeSite()
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", Start({"serve", "--port", "0", "site"}));
        // Rows such as EncodedDotDot, Nul and BadEscape depend on this: their percent escapes must
        // reach the server as written rather than being encoded again by the client.
        client->set_url_encode(false);
        return client;
    }

    // Ends serve by Ctrl+C; its exit status.
    int Interrupt()
    {
        server->Interrupt();
        return server->Wait();
    }

    const fs::path site = folder.path() / "site";
    std::unique_ptr<testkit::StartedProgram> server;
};

// One request to the site and its expected answer. The name comes from NamedRow and is used for
// the test's name.
struct PathRow : testkit::NamedRow {
    std::string_view target;
    int status;
    std::string_view type = {};  // and the body, for a file served
    std::string_view body = {};
};

class ServedPath : public ServeTest, public ::testing::WithParamInterface<PathRow> {};

TEST_P(ServedPath, IsAnsweredWithTheFileOrRefused)
{
    const PathRow& row = GetParam();
    const httplib::Result answer = ServeSite()->Get(std::string(row.target).c_str());
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, row.status) << answer->body;
    // Refusal rows leave type empty, so only their status is checked.
    if (!row.type.empty()) {
        EXPECT_EQ(answer->get_header_value("Content-Type"), row.type);
        EXPECT_EQ(answer->body, row.body);
    }
}

// Any ".." segment is refused with 400, even one like DotDotWithin that would end inside site/.
// Escaped slashes, backslashes, NUL and broken escapes are refused the same way. A folder asked
// without its slash is redirected with 301.
INSTANTIATE_TEST_SUITE_P(
    Serve, ServedPath,
    ::testing::Values(PathRow{{"Page"}, "/news.htm", 200, "text/html", Page},
                      PathRow{{"Movie"}, "/intro.swf", 200, "application/x-shockwave-flash", Movie},
                      PathRow{{"PlayerEngine"}, "/player/engine.wasm", 200, "application/wasm", Engine},
                      PathRow{{"FolderByItsIndexPage"}, "/", 200, "text/html", IndexPage},
                      PathRow{{"QueryLeftAside"}, "/news.htm?autoplay=1", 200, "text/html", Page},
                      PathRow{{"LinkInside"}, "/inside.swf", 200, "application/x-shockwave-flash", Movie},
                      PathRow{{"FolderLinkInside"}, "/alias/engine.wasm", 200, "application/wasm", Engine},
                      PathRow{{"Missing"}, "/missing.htm", 404}, PathRow{{"FileAsFolder"}, "/news.htm/x", 404},
                      PathRow{{"FolderWithoutSlash"}, "/docs", 301}, PathRow{{"DotDot"}, "/../secret.txt", 400},
                      PathRow{{"DotDotWithin"}, "/player/../news.htm", 400},
                      PathRow{{"EncodedDotDot"}, "/%2e%2e/secret.txt", 400},
                      PathRow{{"EncodedSlash"}, "/player%2F..%2F..%2Fsecret.txt", 400},
                      PathRow{{"Backslash"}, "/..%5Csecret.txt", 400}, PathRow{{"Nul"}, "/news.htm%00.swf", 400},
                      PathRow{{"BadEscape"}, "/news%2.htm", 400}, PathRow{{"LinkOut"}, "/out.txt", 403},
                      PathRow{{"FullPathLinkOut"}, "/full.txt", 403}, PathRow{{"Fifo"}, "/pipe", 403}),
    testkit::RowName<PathRow>);

TEST_F(ServeTest, ListsAFolderWithoutIndexPageWithNamesEscaped)
{
    auto client = ServeSite();
    // The redirect adds the slash and keeps the query string.
    const httplib::Result moved = client->Get("/docs?x=1");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 301);
    EXPECT_EQ(moved->get_header_value("Location"), "/docs/?x=1");

    const httplib::Result listing = client->Get("/docs/");
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->status, 200);
    EXPECT_EQ(listing->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(listing->body.find("<a href=\"../\">../</a>"), std::string::npos) << listing->body;
    // The link percent-escapes the odd name while its text HTML-escapes it. Folders get a trailing
    // slash.
    EXPECT_NE(listing->body.find("<a href=\"./a%3Cb%3E&amp;%22c%22.htm\">a&lt;b&gt;&amp;&quot;c&quot;.htm</a>"),
              std::string::npos)
        << listing->body;
    EXPECT_NE(listing->body.find("<a href=\"./pictures/\">pictures/</a>"), std::string::npos) << listing->body;
    // No raw "<b>" may appear at all, so the name "a<b>..." was never written into the page
    // unescaped.
    EXPECT_EQ(listing->body.find("<b>"), std::string::npos);
}

TEST_F(ServeTest, HeadGivesTheHeadersAlone)
{
    // HEAD reports the full length, 3145733, and whether byte ranges are accepted, but carries no
    // body.
    const httplib::Result answer = ServeSite()->Head("/big.bin");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(LargeSize));
    EXPECT_EQ(answer->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_EQ(answer->body, "");
}

// For a 416 row, first and count stay 0 and are not used.
struct RangeRow : testkit::NamedRow {
    std::string range;
    int status;
    std::size_t first = 0, count = 0;  // of the bytes sent
};

class ByteRange : public ServeTest, public ::testing::WithParamInterface<RangeRow> {};

TEST_P(ByteRange, SendsThoseBytesOrRefuses)
{
    const RangeRow& row = GetParam();
    const httplib::Result answer = ServeSite()->Get("/big.bin", {{"Range", row.range}});
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    ASSERT_EQ(answer->status, row.status);
    const std::string size = std::to_string(LargeSize);
    if (row.status == 416) {
        EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes */" + size);
        return;
    }
    if (row.status == 206) {
        // For ToTheEnd this is "bytes 3145723-3145732/3145733": the last byte is first + count -
        // 1.
        EXPECT_EQ(answer->get_header_value("Content-Range"),
                  "bytes " + std::to_string(row.first) + '-' + std::to_string(row.first + row.count - 1) + '/' + size);
    }
    ASSERT_EQ(answer->body.size(), row.count);
    // EXPECT_TRUE on == reports a mismatch without printing both strings of up to three megabytes.
    EXPECT_TRUE(answer->body == LargeFile().substr(row.first, row.count));
}

// NearTheEnd asks for bytes 3075733 through 3145722, which is 69990 bytes. A suffix longer than
// the file gives the whole file as 206. Several ranges give the whole file as 200. A start equal
// to the size, or an empty suffix, is refused with 416.
INSTANTIATE_TEST_SUITE_P(
    Serve, ByteRange,
    ::testing::Values(
        RangeRow{{"NearTheEnd"},
                 "bytes=" + std::to_string(LargeSize - 70000) + '-' + std::to_string(LargeSize - 11),
                 206,
                 LargeSize - 70000,
                 69990},
        RangeRow{{"ToTheEnd"}, "bytes=" + std::to_string(LargeSize - 10) + '-', 206, LargeSize - 10, 10},
        RangeRow{{"LastBytes"}, "bytes=-7", 206, LargeSize - 7, 7},
        RangeRow{{"LastBytesMoreThanTheFile"}, "bytes=-99999999", 206, 0, LargeSize},
        RangeRow{{"ClippedAtTheEnd"}, "bytes=" + std::to_string(LargeSize - 5) + "-99999999", 206, LargeSize - 5, 5},
        RangeRow{{"SeveralRangesGetTheWholeFile"}, "bytes=0-1,5-6", 200, 0, LargeSize},
        RangeRow{{"StartPastTheEnd"}, "bytes=" + std::to_string(LargeSize) + '-', 416},
        RangeRow{{"NoLastBytes"}, "bytes=-0", 416}),
    testkit::RowName<RangeRow>);

// The second client is answered while the first one's large file is still
// on its way: the first is held in the middle of its body meanwhile.
TEST_F(ServeTest, AnswersTwoClientsAtOnce)
{
    // "--port=0" is the joined form of the option that the other tests pass as two arguments.
    const int port = Start({"serve", "--port=0", "site"});
    httplib::Client first("127.0.0.1", port), second("127.0.0.1", port);
    std::string received, secondBody;
    int secondStatus = 0;
    // The receiver runs as pieces of the first body arrive. On the first piece it makes the second
    // request and waits for it, so the first transfer is paused unfinished. The second answer can
    // come back only if the server handles it in the meantime.
    const httplib::Result firstAnswer = first.Get("/big.bin", [&](const char* data, std::size_t length) {
        if (received.empty()) {
            const httplib::Result answer = second.Get("/news.htm");
            secondStatus = answer ? answer->status : -1;
            secondBody = answer ? answer->body : "";
        }
        received.append(data, length);
        // Returning true lets the first download go on to the end.
        return true;
    });
    ASSERT_TRUE(firstAnswer);
    EXPECT_EQ(secondStatus, 200);
    EXPECT_EQ(secondBody, Page);
    EXPECT_TRUE(received == LargeFile());
}

// Each request comes on a connection of its own, answered on a thread of
// its own: the lines come in the order the threads end, taken here sorted.
TEST_F(ServeTest, LogsEachRequestAndEndsOnCtrlCWithStatusZero)
{
    // Each log line on standard error is the method, the target, the status and the count of body
    // bytes sent. The 404 body is 18 bytes, and the HEAD answer sends 0.
    auto client = ServeSite();
    ASSERT_TRUE(client->Get("/news.htm"));
    ASSERT_TRUE(client->Head("/intro.swf"));
    ASSERT_TRUE(client->Get("/missing.htm"));
    EXPECT_EQ(Interrupt(), 0);
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(output / "err"));
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    std::ranges::sort(lines);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"GET /missing.htm 404 18", "GET /news.htm 200 12", "HEAD /intro.swf 200 0"}));
}

TEST_F(ServeTest, TakenPortIsAnError)
{
    // The first server keeps holding the port while the second is run to its end. The error text
    // comes from the system's description of the failure.
    const int port = Start({"serve", "--port", "0", "site"});
    const Outcome second = Run({"serve", "--port", std::to_string(port), "site"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err,
              "sorvane-cli: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use\n");
}

TEST_F(ServeTest, MissingFolderIsAnError)
{
    const Outcome outcome = Run({"serve", "nowhere"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "sorvane-cli: cannot serve the folder 'nowhere': No such file or directory\n");
}

TEST_F(ServeTest, BadPortOrTwoFoldersAreUsageErrors)
{
    // 65536 is one more than the largest TCP port. Both cases exit with the usage status 2 rather
    // than 1.
    EXPECT_EQ(Run({"serve", "--port", "65536", "site"}).status, 2);
    EXPECT_EQ(Run({"serve", "site", "docs"}).status, 2);
}

// BROWSER stands in for the desktop's browser: a script that writes down
// what it was asked to open, under its final name only once written.
TEST_F(ServeTest, OpenStartsTheBrowserOnTheAddressOfThePage)
{
    const std::string opened = output / "opened";
    const std::string browser = output / "browser";
    // The script writes to a ".part" file and then renames it. The poll below therefore sees the
    // file only once it is complete, never half written.
    WriteFile(browser,
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + ".part' && mv '" + opened + ".part' '" + opened + "'\n");
    fs::permissions(browser, fs::perms::owner_all);
    ::setenv("BROWSER", browser.c_str(), 1);
    const int port = Start({"serve", "--port=0", "--open=docs/a b.htm", "site"});
    ::unsetenv("BROWSER");
    for (auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until && !fs::exists(opened); std::this_thread::sleep_for(10ms)) {}
    // The space in the page's name reaches the browser as %20 in the address.
    EXPECT_EQ(ReadFile(opened), "http://127.0.0.1:" + std::to_string(port) + "/docs/a%20b.htm");
}

}  // namespace
}  // namespace sorvane
