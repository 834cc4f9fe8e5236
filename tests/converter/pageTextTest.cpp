// A page read a window at a time gives what the page read whole gives: the
// same blocks, the same new page, the same function lines, the same include
// place and line end, whatever piece of markup a window ends in; and a
// script file fed its function lines in pieces gets the text it gets whole.
#include "converterInternals.h"
#include "converterTestKit.h"
#include "namedRow.h"
#include "unitACConvertor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

using testkit::RowName;
using testkit::WriteFile;

// Pages below are sized in multiples of this, so that the first window ends at a chosen byte and
// the later content spans several windows.
constexpr std::size_t Window = std::size_t{1} << 20;  // a window's first size

// Everything a rewrite yields that the two readings must agree on; the defaulted == compares every
// field, so one assertion checks them all.
struct Rewritten {
    int blocks = 0;
    std::string page, functions;
    std::size_t includeAt = 0;
    bool hasBlocks = false;
    bool operator==(const Rewritten&) const = default;
};

// Reference result: the page is read from memory, and the function lines are taken from
// run.scriptBuffer. The include text and line end are fixed, so only the way the page is read
// differs from RewriteInWindows.
Rewritten RewriteWhole(std::string_view text)
{
    Rewritten out;
    ConversionRun run;
    detail::StringSink page;
    out.includeAt = detail::IncludePosition(text);
    out.hasBlocks = HasFlashBlocks(text);
    out.blocks = detail::RewritePage(run, text, out.includeAt, "[include]", "\r\n", page);
    out.page = std::move(page.text);
    out.functions = std::move(run.scriptBuffer);
    return out;
}

// Reads the file through a PageText in windows and asks it for blocks, include place and rewrite
// in turn. The function lines go to a separate sink here, so the comparison also checks that the
// sink gets what scriptBuffer holds in a whole read.
Rewritten RewriteInWindows(const std::string& path)
{
    Rewritten out;
    ConversionRun run;
    detail::StringSink page, functions;
    detail::PageText text(path, detail::PageText::Reading::Windows);
    out.hasBlocks = detail::HasFlashBlocks(text);
    out.includeAt = detail::IncludePosition(text);
    out.blocks = detail::RewritePage(run, text, out.includeAt, "[include]", "\r\n", page, &functions);
    out.page = std::move(page.text);
    out.functions = std::move(functions.text);
    return out;
}

// Text of exactly `size` bytes: paragraphs, a "<" now and then.
std::string Filler(std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "<p>lorem ipsum dolor sit amet</p>\r\n";
    // Cutting the last repetition makes the length exact: Filler(10) is "<p>lorem i".
    text.resize(size);
    return text;
}

// One piece of markup to put across the first window's end, with the page's rest.
struct StraddleRow : testkit::NamedRow {
    std::string markup;  // placed so that the first window ends inside it
    std::string after;   // what follows it up to the page's end
};

class WindowEnd : public ::testing::TestWithParam<StraddleRow> {};

TEST_P(WindowEnd, InsideAnyPieceOfMarkupChangesNothing)
{
    const testkit::TempFolder folder;
    const std::string path = folder / "page.htm";
    const StraddleRow& row = GetParam();
    // The head already holds an object block, so the first window holds one before the straddling
    // markup.
    const std::string head = "<html><head><title>t</title></head><body>\r\n<object>first</object>\r\n";
    // The first window ends before, within and after the markup, at every
    // byte of its first few and last few.
    for (std::size_t cut = 0; cut <= row.markup.size() + 1; ++cut) {
        // Tests only cuts 0 to 8 and the last ones from size - 8 up to size + 1. A 40-byte markup
        // is tried at cuts 0–8 and 32–41. The markup starts at byte Window - cut, so cut 0 ends
        // the window just before it and cut size + 1 ends it one byte into `after`.
        if (cut > 8 && cut + 8 < row.markup.size())
            continue;
        // The filler's size, Window - head.size() - cut, would wrap below zero, and larger cuts
        // only make it worse.
        if (head.size() + cut > Window)
            break;
        const std::string page = head + Filler(Window - head.size() - cut) + row.markup + row.after;
        WriteFile(path, page);
        const Rewritten whole = RewriteWhole(page);
        // ASSERT rather than EXPECT stops at the first failing cut, and the message names that
        // cut.
        ASSERT_EQ(RewriteInWindows(path), whole) << "first window ends " << cut << " bytes into the markup";
    }
}

// UnclosedComment and ObjectNeverClosed are followed by three windows of filler, so the open piece
// stays open across several windows. BlockLargerThanAWindow's block outgrows a window by itself.
INSTANTIATE_TEST_SUITE_P(
    Markup, WindowEnd,
    ::testing::Values(
        StraddleRow{{"Block"}, "<object data=\"a.swf\"><param name=\"movie\" value=\"a.swf\"></object>", "\r\n</body>"},
        StraddleRow{{"BlockInAComment"}, "<!-- <object>in</object> <object>too</object> -->", "<object>after</object>"},
        StraddleRow{{"CommentOpener"}, "<!-- x -->", "<object>after</object>"},
        StraddleRow{{"BlockConvertedInAComment"},
                    "<!--[if IE]><script language=\"JavaScript\"> displaySWF_1(); </script>\r\n<noscript>\r\n"
                    "<object>in</object>\r\n</noscript><![endif]-->",
                    "<object>after</object>"},
        StraddleRow{{"NoscriptEndOfABlockConvertedInAComment"},
                    "<!--<script language=\"JavaScript\"> displaySWF_1(); </script>\n<noscript>\n<object>in</object>"
                    "\n</noscript>",
                    "--><object>after</object>"},
        StraddleRow{{"UnclosedComment"}, "<!-- <object>in</object> ", Filler(3 * Window) + "<object>no</object>"},
        StraddleRow{{"ScriptHoldingAnObject"}, "<script>var s = '<object></object>';</script>", "<object>b</object>"},
        StraddleRow{{"NoscriptHoldingABlock"}, "<noscript><object>n</object></noscript>", "<object>b</object>"},
        StraddleRow{{"EndTagInAValue"}, "<object><embed title=\"</object>\" src=\"a.swf\"></object>", ""},
        StraddleRow{{"ObjectNeverClosed"}, "<object data=\"a.swf\">", Filler(3 * Window) + "<object>b</object>"},
        StraddleRow{{"BlockLargerThanAWindow"}, "<object>" + Filler(2 * Window) + "</object>", "<object>b</object>"},
        StraddleRow{{"LessThanSignAtTheEnd"}, "<", "object>b</object>"}),
    RowName<StraddleRow>);

TEST(PageTextInclude, WithoutAHeadEndInTheFirstWindowGoesWhereTheWholePageSaysIt)
{
    const testkit::TempFolder folder;
    const std::string path = folder / "page.htm";
    // Head end after two windows, after a block that precedes it, or missing altogether: each time
    // the include place must match the whole page's.
    for (const std::string& late : {std::string("</head>"), std::string("<object>b</object></head>"), std::string()}) {
        const std::string page = "<html><head><title>t</title>" + Filler(2 * Window) + late + "<body>";
        WriteFile(path, page);
        EXPECT_EQ(RewriteInWindows(path), RewriteWhole(page)) << late;
    }
}

// Blocks enough for their function lines to be made in several batches on
// a thread of their own, of several lengths and with lines to flatten.
std::vector<std::string> ManyBlocks()
{
    std::vector<std::string> blocks;
    // Lengths vary with n % 7: n = 10 adds 300 spaces, n = 6 adds 600.
    for (int n = 0; n < 3000; ++n)
        blocks.push_back("<object data=\"m" + std::to_string(n) + ".swf\">\r\n  <param name='a' value='x  y'>"
                         + std::string(static_cast<std::size_t>(n % 7) * 100, ' ') + "\r\n</object>");
    return blocks;
}

// The expected lines come from registering each block alone, in page order, on one run. Batched
// making of the lines must yield the same text in that order for both readings.
TEST(FunctionLines, OfManyBlocksComeInTheBlocksOrder)
{
    std::string page, expected;
    ConversionRun oneByOne;
    for (const std::string& block : ManyBlocks()) {
        page += "<p>text</p>\r\n" + block + "\r\n";
        (void)RegisterFlashBlock(oneByOne, block);
    }
    const testkit::TempFolder folder;
    WriteFile(folder / "page.htm", page);
    EXPECT_EQ(RewriteWhole(page).functions, oneByOne.scriptBuffer);
    EXPECT_EQ(RewriteInWindows(folder / "page.htm").functions, oneByOne.scriptBuffer);
}

// Counts every byte handed to it and throws once the total passes 1000, so the write fails part
// way through the function lines.
class FailingSink final : public detail::ByteSink {
public:
    void Append(std::string_view bytes) override
    {
        // The count grows before the test, so the call that crosses 1000 bytes is the one that
        // throws.
        if ((taken += bytes.size()) > 1000)
            throw FileError(FileError::Kind::Create, "script.js", "No space left on device");
    }
    std::size_t taken = 0;
};

TEST(FunctionLines, ThatCannotBeWrittenFailTheRewrite)
{
    std::string page;
    for (const std::string& block : ManyBlocks())
        page += block;
    ConversionRun run;
    detail::StringSink newPage;
    FailingSink script;
    try {
        (void)detail::RewritePage(run, page, std::nullopt, "", "\r\n", newPage, &script);
        // Reached only if RewritePage swallowed the FileError thrown from Append.
        FAIL() << "the script's write error was not raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "No space left on device");
    }
}

struct LineEndRow : testkit::NamedRow {
    std::string page;
    std::string_view expected;
};

class PageTextLineEnd : public ::testing::TestWithParam<LineEndRow> {};

// Asking for the line end must leave the reading at its start, and must give what PageLineEnd says
// of the whole text.
TEST_P(PageTextLineEnd, IsThatOfTheWholePage)
{
    const testkit::TempFolder folder;
    WriteFile(folder / "page.htm", GetParam().page);
    detail::PageText text(folder / "page.htm", detail::PageText::Reading::Windows);
    EXPECT_EQ(text.LineEnd(), GetParam().expected);
    EXPECT_EQ(text.Start(), 0u);
    EXPECT_EQ(text.LineEnd(), detail::PageLineEnd(GetParam().page));
}

// An LF in the first window does not settle the line end: a later CR LF still wins. A page without
// any line end gets "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Pages, PageTextLineEnd,
    ::testing::Values(LineEndRow{{"LfOnly"}, std::string(3 * Window, 'a') + "\n", "\n"},
                      LineEndRow{{"CrAfterTheFirstWindow"}, "a\n" + std::string(3 * Window, 'a') + "\r\n", "\r\n"},
                      LineEndRow{{"CrInTheFirstWindow"}, "a\r\n" + std::string(3 * Window, 'a'), "\r\n"},
                      LineEndRow{{"NoLineEnd"}, std::string(3 * Window, 'a'), "\r\n"}),
    RowName<LineEndRow>);

TEST(PageTextRead, ANulByteAfterTheFirstWindowIsRefusedAsInTheFirst)
{
    const testkit::TempFolder folder;
    // A NUL at byte 10 and one three windows in. LineEnd and Whole make the reader go through
    // every window, and both must raise the same error.
    for (const std::size_t at : {std::size_t{10}, 3 * Window}) {
        std::string page(4 * Window, '\n');
        page[at] = '\0';
        WriteFile(folder / "page.htm", page);
        try {
            detail::PageText text(folder / "page.htm", detail::PageText::Reading::Windows);
            (void)text.LineEnd();
            (void)text.Whole();
            FAIL() << "a NUL at " << at << " was not refused";
        } catch (const ConvertError& error) {
            EXPECT_EQ(std::string(error.what()),
                      folder / "page.htm" + " is not a web page in an 8-bit encoding: it holds NUL bytes");
        }
    }
}

// Text the script file holds before the function lines are added.
struct ScriptRow : testkit::NamedRow {
    std::string existing;
};

class ScriptLinesInPieces : public ::testing::TestWithParam<ScriptRow> {};

TEST_P(ScriptLinesInPieces, MakeTheTextTheyMakeWhole)
{
    const std::string lines = "\r\nfunction displaySWF_1() { document.write('a'); }\r\n"
                              "\r\nfunction displaySWF_2() { document.write('b'); }\r\n"
                              "\r\nfunction displaySWF_3() { document.write('c'); }\r\n";
    detail::StringSink whole;
    detail::WriteScriptAfter(GetParam().existing, lines, "\n", whole);
    detail::StringSink file;
    detail::ScriptFileLines pieces(GetParam().existing, "\n", file);
    // Each block's piece is "\r\nfunction ...\r\n". The search starts at at + 2 to skip the
    // piece's own leading CR LF, and next = end + 2 keeps its trailing CR LF. The last piece finds
    // no "\r\n\r\n" and runs to the end of the lines.
    for (std::size_t at = 0; at < lines.size();) {  // a block's two lines at a time
        const std::size_t end = lines.find("\r\n\r\n", at + 2);
        const std::size_t next = end == std::string::npos ? lines.size() : end + 2;
        pieces.Append(std::string_view(lines).substr(at, next - at));
        at = next;
    }
    // Finish follows the last piece; the file text is compared only after it.
    pieces.Finish();
    EXPECT_EQ(file.text, whole.text);
}

// Empty script, an LF script, a script with a different displaySWF_2, and one already holding the
// same displaySWF_1 with LF ends.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptLinesInPieces,
    ::testing::Values(ScriptRow{{"None"}, ""}, ScriptRow{{"LfScript"}, "// mine\n"},
                      ScriptRow{{"ClashingFunction"}, "function displaySWF_2() { document.write('other'); }\r\n"},
                      ScriptRow{{"SameFunction"}, "function displaySWF_1() { document.write('a'); }\n"}),
    RowName<ScriptRow>);

}  // namespace
}  // namespace sorvane
