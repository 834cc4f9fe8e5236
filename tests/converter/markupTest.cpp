/*
 * Tests the markup side of the converter: flattening an object block onto one line, escaping it
 * for a single-quoted script string or a URL attribute, finding the blocks of a page that stand
 * outside noscript, raw text and quoted values, escaping under a declared multi-byte encoding,
 * numbering blocks within one ConversionRun, and placing the script include. Table suites pin
 * single cases by name through RowName. The randomized tests compare the production functions with
 * reference models written here (InsideValues with FlattenByTheRule, TagByStates with
 * TokenByStates, and ScanByTheRule), which restate each rule one byte or one token at a time.
 * Their fixed seeds give the same inputs on every run, and each failure prints the input that
 * caused it.
 */
#include "converterInternals.h"
#include "converterTestKit.h"
#include "markupTokens.h"
#include "namedRow.h"
#include "unitACConvertor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <vector>

namespace sorvane {
namespace {

using testkit::NamedRow;
using testkit::RowName;

// -------------------------------------------------------------- flattening --

struct FlattenRow : NamedRow {
    // The raw input and the single line FlattenMarkup must return for it; the row's name comes
    // from NamedRow.
    std::string markup, expected;
};

class Flatten : public ::testing::TestWithParam<FlattenRow> {};

TEST_P(Flatten, PutsMarkupOnOneLine)
{
    EXPECT_EQ(FlattenMarkup(GetParam().markup), GetParam().expected);
}

// Worked cases: "<a     b>" has a run of five blanks, which is odd, so one blank stays. The 4000
// blanks between "a" and "b" are even but touch no markup, so one stays. The same run after "x"
// and before "<b>" is even and meets "<", so it vanishes. CR LF between ">" and "<" is a run of
// two that meets markup, so it vanishes.
INSTANTIATE_TEST_SUITE_P(
    Markup, Flatten,
    ::testing::Values(FlattenRow{"CrLfBetweenTagsVanishes", "<a>\r\n<b>", "<a><b>"},
                      FlattenRow{"LoneLfBecomesABlank", "<a>\n<b>", "<a> <b>"},
                      FlattenRow{"LoneCrBecomesABlank", "<a>\r<b>", "<a> <b>"},
                      FlattenRow{"CrLfAndOneBlankLeaveOne", "<a>\r\n <b>", "<a> <b>"},
                      FlattenRow{"CrLfAndTwoBlanksVanish", "<a>\r\n  <b>", "<a><b>"},
                      FlattenRow{"OddRunLeavesOne", "<a     b>", "<a b>"},
                      FlattenRow{"EvenThousandsBetweenWordsLeaveOne", "<a" + std::string(4000, ' ') + "b>", "<a b>"},
                      FlattenRow{"EvenThousandsBeforeATagVanish", "<a>x" + std::string(4000, ' ') + "<b>", "<a>x<b>"},
                      FlattenRow{"OddThousandsLeaveOne", "<a" + std::string(4001, ' ') + "b>", "<a b>"},
                      FlattenRow{"TabsInsideStay", "<a\tb\t\tc>", "<a\tb\t\tc>"},
                      FlattenRow{"EndsTrimmedOfControlBytes", std::string("\t\x01 <a> \x1f\0", 9), "<a>"},
                      FlattenRow{"QuotesAndBackslashesStay", R"(<a b='c\d' e="f">)", R"(<a b='c\d' e="f">)"},
                      FlattenRow{"HighBytesStay", "\xe9<a \xff\x80>\xe9", "\xe9<a \xff\x80>\xe9"},
                      FlattenRow{"OnlyBlanks", " \r\n \r\n", ""},
                      // A run that the pair rule deletes whole must not join what it parts.
                      FlattenRow{"LineEndAfterTagNameKeepsABlank", "<object\r\nwidth=\"1\">", "<object width=\"1\">"},
                      FlattenRow{"TwoBlanksAfterTagNameKeepOne", "<param  name=\"a\">", "<param name=\"a\">"},
                      FlattenRow{"UnquotedValuesStayApart", "<embed src=m.swf  width=1>", "<embed src=m.swf width=1>"},
                      FlattenRow{"RunAfterAValueVanishes", "<a b=\"1\"\r\n  c='2'\r\n/>", "<a b=\"1\"c='2'/>"},
                      // Quoted values keep their bytes.
                      FlattenRow{"ValueKeepsItsBlanks", "<param value=\"a  b\">", "<param value=\"a  b\">"},
                      FlattenRow{"ValueKeepsItsLineEnds", "<p a=\"x\r\ny\" b='\n'>", "<p a=\"x\r\ny\" b='\n'>"},
                      FlattenRow{"BlanksBeforeTheQuoteStillOpenIt", "<p a= \r\n\t'x  y'>", "<p a= \t'x  y'>"},
                      FlattenRow{"ValueEndsOnlyAtItsOwnQuote", "<p a=\"it's  >\" b='say \"hi\"  '>",
                                 "<p a=\"it's  >\" b='say \"hi\"  '>"},
                      FlattenRow{"UnclosedValueKeepsTheRest", "<p a=\"x  \r\n y", "<p a=\"x  \r\n y"},
                      // Quotes open a value only after "=" inside a tag.
                      FlattenRow{"QuoteWithoutEqualsIsNoValue", "<p a \"x  y\">", "<p a \"x y\">"},
                      FlattenRow{"TextIsNoTag", "<b>a='x  y'</b>", "<b>a='x y'</b>"},
                      FlattenRow{"LessThanBeforeADigitIsText", "1 <2 a='x  y'", "1 <2 a='x y'"},
                      FlattenRow{"ValueOfTheNextTagAfterText", "x > a='1  2' <i b='3  4'>", "x > a='1 2' <i b='3  4'>"},
                      FlattenRow{"Empty", "", ""},
                      // A script keeps its lines: "<!--" and "//" comment out only their own.
                      FlattenRow{"ScriptKeepsItsLines",
                                 "<object>\r\n <script>\r\n<!--\r\nw('a  b'); // x\n//-->\r\n</script>\r\n <p>",
                                 "<object> <script>\r\n<!--\r\nw('a  b'); // x\n//-->\r\n</script> <p>"},
                      FlattenRow{"ScriptStartTagIsFlattened", "<SCRIPT\r\n  type=\"a\">x\n</Script  >",
                                 "<SCRIPT type=\"a\">x\n</Script >"},
                      FlattenRow{"UnclosedScriptKeepsTheRest", "<script>a\r\n  b", "<script>a\r\n  b"},
                      FlattenRow{"OtherNamesAreNoScript", "<scripts>a\r\n  b<noscript>c\r\nd",
                                 "<scripts>a b<noscript>c d"}),
    RowName<FlattenRow>);

// The two bytes that can open or close a quoted value in both reference models.
bool IsQuoteByte(char c)
{
    return c == '"' || c == '\'';
}
// Only space, CR and LF are blanks for flattening; tab is not, which is why tabs inside a tag keep
// their place.
bool IsBlankByte(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// Marks the bytes inside quoted attribute values, by the rules as they are
// stated: a tag runs from a "<" followed by a letter, "/", "!" or "?" to the
// next ">" outside a value; in a tag a quote that follows "=" and optional
// blanks, tabs, CR or LF opens a value, which the same quote closes.
std::vector<bool> InsideValues(std::string_view markup)
{
    // One flag per byte, all false at first; only bytes strictly between an opening quote and its
    // closing quote are set, so the quotes themselves count as ordinary markup bytes.
    std::vector<bool> inside(markup.size());
    bool inTag = false;
    // Zero means outside any value; otherwise this holds the quote byte that alone can close the
    // open value.
    char quote = 0;
    for (std::size_t i = 0; i < markup.size(); ++i) {
        const char c = markup[i];
        // The value branch comes first, so ">" or the other quote inside a value neither ends the
        // tag nor closes the value. An unclosed value marks every byte to the end of the text.
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                inside[i] = true;
        } else if (!inTag) {
            // Past the last byte, next is NUL, so a "<" at the very end never opens a tag.
            const char next = i + 1 < markup.size() ? markup[i + 1] : '\0';
            const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
            // A "<" followed by a digit opens nothing: in "1 <2 a='x  y'" the quotes stay text and
            // their blanks are flattened.
            inTag = c == '<' && (letter || next == '/' || next == '!' || next == '?');
        } else if (c == '>') {
            inTag = false;
        } else if (IsQuoteByte(c)) {
            // Walks back over blanks and tabs to the byte before them. In "<p a= \r\n\t'x'" it
            // passes "\t", "\n", "\r" and " " and reaches "=", so the quote opens a value. In "<p
            // a \"x\">" it reaches "a", so nothing opens.
            std::size_t before = i;
            while (before > 0 && (IsBlankByte(markup[before - 1]) || markup[before - 1] == '\t'))
                --before;
            if (before > 0 && markup[before - 1] == '=')
                quote = c;
        }
    }
    return inside;
}

// Flattening step by step as the rule is stated: outside values, CR and LF
// become blanks and a run of k blanks leaves k mod 2 blanks, or one where
// none would be left but the run does not follow ">" or a quote nor comes
// before "<"; the ends are trimmed of bytes up to 0x20.
std::string FlattenByTheRule(const std::string& markup)
{
    // Computed once over the whole input, so a run of blanks stops at the first byte that lies
    // inside a value.
    const std::vector<bool> inside = InsideValues(markup);
    std::string flat;
    for (std::size_t i = 0; i < markup.size();) {
        // Bytes inside values and every non-blank byte are copied unchanged.
        if (inside[i] || !IsBlankByte(markup[i])) {
            flat += markup[i++];
            continue;
        }
        // Advances to one past the last blank of the run, staying outside values.
        std::size_t end = i;
        while (end < markup.size() && !inside[end] && IsBlankByte(markup[end]))
            ++end;
        // Markup meets the run when the byte before it is ">" or a quote, or the byte after it is
        // "<". In "<a b=\"1\"\r\n  c" the run of four follows a quote, so it vanishes. In
        // "<object\r\nwidth" the run of two sits between letters, so one blank stays.
        const bool markupMeets = (i > 0 && (markup[i - 1] == '>' || IsQuoteByte(markup[i - 1])))
                                 || (end < markup.size() && markup[end] == '<');
        // Because k mod 2 is 0 or 1, each run emits at most one blank, however long it is.
        if ((end - i) % 2 == 1 || !markupMeets)
            flat += ' ';
        i = end;
    }
    // Compared as unsigned, so high bytes such as 0xE9 are kept at the ends while NUL, tab and
    // other control bytes are trimmed.
    const auto above = [](char c) { return static_cast<unsigned char>(c) > 0x20; };
    const auto first = std::ranges::find_if(flat, above);
    const auto last = std::find_if(flat.rbegin(), flat.rend(), above).base();
    // When no byte is above 0x20, first reaches the end and last reaches the start, so the
    // comparison fails and the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

TEST(FlattenRandom, AgreesWithTheRuleOnAnyMixOfBlanksAndBytes)
{
    // The length is given explicitly so that the embedded NUL counts; space appears twice among
    // the 15 bytes, which makes runs of blanks more frequent.
    static constexpr std::string_view Alphabet{" \r\n\t\0a'\\<\xff=\">/ ", 15};
    // A fixed seed gives the same 3000 inputs on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 89, so the empty input is included.
        std::string markup(random() % 90, ' ');
        for (char& c : markup)
            c = Alphabet[random() % Alphabet.size()];
        const std::string flat = FlattenByTheRule(markup);
        ASSERT_EQ(FlattenMarkup(markup), flat) << ::testing::PrintToString(markup);
        // A fresh run numbers its first block 1. The expected function line shows that registering
        // stores the flattened markup, escaped for a single-quoted string.
        ConversionRun run;
        RegisterFlashBlock(run, markup);
        ASSERT_EQ(run.scriptBuffer,
                  "\r\nfunction displaySWF_1() { document.write('" + EscapeSingleQuoted(flat) + "'); }\r\n")
            << ::testing::PrintToString(markup);
    }
}

// A function line's string is made in one walk that flattens and escapes:
// it is the flattened markup, escaped. Markup of up to a few hundred bytes
// crosses the walk's 64-byte windows; values, script text and runs start
// and end anywhere in them; one text takes every result, so its room is
// used again.
TEST(FlattenForScript, IsTheFlatMarkupEscaped)
{
    // Multi-byte pieces such as a script start, a script end, a prefix of "<scripts" and a whole
    // quoted value let values, script text and runs begin at any offset within the walk's windows.
    static constexpr std::array<std::string_view, 18> Pieces{
        "<",  ">",  "=",  "'",    "\"",       "\\",        " ",        "  ",  "\r\n",
        "\n", "\t", "ab", "\xff", "<script>", "</SCRIPT ", "<scripts", "= '", "=\"x  y\r\n\"",
    };
    // Up to 119 pieces per round, which reaches a few hundred bytes.
    std::mt19937 random(11);
    // A single buffer is kept across all rounds. Clearing it before each walk means that bytes
    // left over from a longer earlier round would show up as a mismatch.
    detail::GrowingText text;
    for (int round = 0; round < 3000; ++round) {
        std::string markup;
        for (std::size_t n = random() % 120; n > 0; --n)
            markup += Pieces[random() % Pieces.size()];
        text.clear();
        detail::AppendFlattenedForScript(text, markup);
        // The one-walk result must equal the two separately tested steps composed: FlattenMarkup
        // first, then EscapeSingleQuoted.
        ASSERT_EQ(text.view(), EscapeSingleQuoted(FlattenMarkup(markup))) << ::testing::PrintToString(markup);
    }
}

TEST(EscapeSingleQuoted, EscapesOnlyBackslashSingleQuoteAndLineEnds)
{
    // A backslash doubles and a single quote gets a backslash, while the double quote stays as it
    // is.
    EXPECT_EQ(EscapeSingleQuoted(R"(a'b\c"d)"), R"(a\'b\\c"d)");
    // CR and LF become the two-character escapes, while tab and high bytes pass through unchanged.
    EXPECT_EQ(EscapeSingleQuoted("a\r\nb\tc\xff\x83"), "a\\r\\nb\tc\xff\x83");
    EXPECT_EQ(EscapeSingleQuoted("<object id=\"m\">"), "<object id=\"m\">");
}

TEST(EscapeUrlAttribute, KeepsWindowsSeparatorsAndEncodesAPosixBackslash)
{
    // With Windows paths the backslashes are kept as separators and "#" becomes %23; the space
    // stays as it is.
    EXPECT_EQ(EscapeUrlAttribute(R"(..\js\a b#1.js)", PathStyle::Windows), R"(..\js\a b%231.js)");
    // With POSIX paths a backslash is a plain byte and becomes %5C, and "&" becomes "&amp;" for
    // the attribute.
    EXPECT_EQ(EscapeUrlAttribute(R"(../js/a\b&c.js)", PathStyle::Posix), "../js/a%5Cb&amp;c.js");
}

// ---------------------------------------------------------------- scanning --

// The markup that takes block n's place, and its function line, as the
// templates of the converter have them.
std::string Call(int n, std::string_view block, const std::string& lineEnd = "\r\n")
{
    // For example, Call(1, "<object></object>") gives the script call to displaySWF_1, then the
    // line end, "<noscript>", the line end, the original unflattened block, the line end and
    // "</noscript>". The line end is CR LF unless an LF-only page is being modelled.
    return "<script language=\"JavaScript\"> displaySWF_" + std::to_string(n) + "(); </script>" + lineEnd + "<noscript>"
           + lineEnd + std::string(block) + lineEnd + "</noscript>";
}

// Gives one function line per block, numbered upward from first, each framed by CR LF. The caller
// passes text that is already flattened and escaped, as it must appear inside document.write.
std::string Functions(std::initializer_list<std::string_view> flatBlocks, int first = 1)
{
    std::string lines;
    int n = first;
    for (const std::string_view flat : flatBlocks)
        lines += "\r\nfunction displaySWF_" + std::to_string(n++) + "() { document.write('" + std::string(flat)
                 + "'); }\r\n";
    return lines;
}

// A page, the page RewriteBlocks must return for it, and the exact text it must append to
// run.scriptBuffer.
struct ScanRow : NamedRow {
    std::string page, expectedPage, expectedFunctions;
};

class Scan : public ::testing::TestWithParam<ScanRow> {};

TEST_P(Scan, ReplacesTheBlocksOutsideNoscript)
{
    const ScanRow& row = GetParam();
    ConversionRun run;
    // The returned page and the appended functions are checked separately, so a block that is
    // replaced without a function line, or the reverse, fails.
    EXPECT_EQ(RewriteBlocks(run, row.page), row.expectedPage);
    EXPECT_EQ(run.scriptBuffer, row.expectedFunctions);
}

// In NestedEndsAtFirstClose the first "</object>" ends the outer block and the second stays
// outside it. In CallWithoutTheNoscriptEndIsNotItsOwn, cutting 11 bytes drops "</noscript>" but
// keeps its CR LF; the block then no longer counts as converted, so it is converted again inside
// the old wrapper, and Call(3, "") minus 13 bytes is exactly that wrapper's opening.
INSTANTIATE_TEST_SUITE_P(
    Markup, Scan,
    ::testing::Values(
        ScanRow{"NoObject", "<p>hi</p>", "<p>hi</p>", ""},
        ScanRow{"MixedCaseKeepsPageCase", "x<OBJECT a=1></Object>y", "x" + Call(1, "<OBJECT a=1></Object>") + "y",
                Functions({"<OBJECT a=1></Object>"})},
        ScanRow{"MultiLineBlockFlattened", "<object>\r\n  <param>\r\n</object>",
                Call(1, "<object>\r\n  <param>\r\n</object>"), Functions({"<object><param></object>"})},
        ScanRow{"BlocksNumberedInPageOrder", "<object>a</object>-<object>b</object>",
                Call(1, "<object>a</object>") + "-" + Call(2, "<object>b</object>"),
                Functions({"<object>a</object>", "<object>b</object>"})},
        ScanRow{"UnclosedObjectLeavesTheRest", "<object>a</object><object b<object c</object",
                Call(1, "<object>a</object>") + "<object b<object c</object", Functions({"<object>a</object>"})},
        ScanRow{"EndTagsBeforeTheStartCloseNothing", "</OBJECT></object ><object a>b", "</OBJECT></object ><object a>b",
                ""},
        ScanRow{"EndOnlyInAQuotedValueLeavesTheRest", "<object><a title=\"</Object>\">b",
                "<object><a title=\"</Object>\">b", ""},
        ScanRow{"InsideNoscriptSkipped", "<noscript>\r\n<object></object>\r\n</noscript>",
                "<noscript>\r\n<object></object>\r\n</noscript>", ""},
        ScanRow{"UnclosedNoscriptStopsTheScan", "<object>1</object><noscript><object>2</object>",
                Call(1, "<object>1</object>") + "<noscript><object>2</object>", Functions({"<object>1</object>"})},
        ScanRow{"NoscriptWithoutObjectCopied", "<noscript>x</noscript><object>y</object>",
                "<noscript>x</noscript>" + Call(1, "<object>y</object>"), Functions({"<object>y</object>"})},
        ScanRow{"StrayNoscriptCloseMovedPast", "</NOSCRIPT><noscript>a</noscript ><object>b</object>",
                "</NOSCRIPT><noscript>a</noscript >" + Call(1, "<object>b</object>"),
                Functions({"<object>b</object>"})},
        ScanRow{"NestedEndsAtFirstClose", "<object a><object b></object></object>",
                Call(1, "<object a><object b></object>") + "</object>", Functions({"<object a><object b></object>"})},
        ScanRow{"QuotesEscapedInFunctionOnly", R"(<object title='Bob's' v="a\b"></object>)",
                Call(1, R"(<object title='Bob's' v="a\b"></object>)"),
                Functions({R"(<object title=\'Bob\'s\' v="a\\b"></object>)"})},
        // Inside raw text "<object" is no markup: a script's string, a box of
        // embed code to copy.
        ScanRow{"InScriptString", "<script>s='<object></object>';</script><object>m</object>",
                "<script>s='<object></object>';</script>" + Call(1, "<object>m</object>"),
                Functions({"<object>m</object>"})},
        ScanRow{"InEveryRawTextElement",
                "<STYLE\t>a</style><Textarea\n><object></object></textarea><title/><object></object></TITLE>"
                "<xmp\f><object></object></xmp><script\r><object></object></script>",
                "<STYLE\t>a</style><Textarea\n><object></object></textarea><title/><object></object></TITLE>"
                "<xmp\f><object></object></xmp><script\r><object></object></script>",
                ""},
        ScanRow{"OtherNamesAreNoRawText", "<scripts><titles ><object>a</object>",
                "<scripts><titles >" + Call(1, "<object>a</object>"), Functions({"<object>a</object>"})},
        ScanRow{"EndTagNameEndsTheRawText", "<title>x</titlex<object>a</object>",
                "<title>x</titlex" + Call(1, "<object>a</object>"), Functions({"<object>a</object>"})},
        ScanRow{"EndTagCountsOnlyAfterTheStart", "</script><script>'<object></object>'</script>",
                "</script><script>'<object></object>'</script>", ""},
        ScanRow{"UnclosedScriptStopsTheScan", "<object>1</object><script>x<object>2</object>",
                Call(1, "<object>1</object>") + "<script>x<object>2</object>", Functions({"<object>1</object>"})},
        ScanRow{"ScriptInsideABlockGoesWithIt", "<object><script>x</script></object>",
                Call(1, "<object><script>x</script></object>"), Functions({"<object><script>x</script></object>"})},
        // Only markup counts: not what stands in another tag's quoted value.
        ScanRow{"ObjectInAQuotedValueIsText",
                "<input value=\"<object width=1><param name=movie value=y.swf></object>\"><object>m</object>",
                "<input value=\"<object width=1><param name=movie value=y.swf></object>\">"
                    + Call(1, "<object>m</object>"),
                Functions({"<object>m</object>"})},
        ScanRow{"EndInAQuotedValueDoesNotEndTheBlock", "<object><embed title=\"</object>\" src='a.swf'></object>x",
                Call(1, "<object><embed title=\"</object>\" src='a.swf'></object>") + "x",
                Functions({"<object><embed title=\"</object>\" src=\\'a.swf\\'></object>"})},
        ScanRow{"NoscriptInAQuotedValueIsText", "<a title='<noscript>'><object>m</object>",
                "<a title='<noscript>'>" + Call(1, "<object>m</object>"), Functions({"<object>m</object>"})},
        ScanRow{"NoscriptEndInAQuotedValueIsText",
                "<noscript><a title=\"</noscript>\"><object>1</object></noscript><object>2</object>",
                "<noscript><a title=\"</noscript>\"><object>1</object></noscript>" + Call(1, "<object>2</object>"),
                Functions({"<object>2</object>"})},
        ScanRow{"QuoteInsideAnUnquotedValueOpensNothing", "<a href=x\"y><object>m</object>\"",
                "<a href=x\"y>" + Call(1, "<object>m</object>") + "\"", Functions({"<object>m</object>"})},
        ScanRow{"QuoteWithoutEqualsOpensNothing", "<a \"b><object>m</object>\"",
                "<a \"b>" + Call(1, "<object>m</object>") + "\"", Functions({"<object>m</object>"})},
        ScanRow{"UnclosedValueHidesTheRest", "<a title=\"x><object>m</object>", "<a title=\"x><object>m</object>", ""},
        ScanRow{"EndTagWithBlanksEndsTheBlock", "<object>a</object\r\n>b", Call(1, "<object>a</object\r\n>") + "b",
                Functions({"<object>a</object >"})},
        ScanRow{"ScriptTextInsideABlockDoesNotEndIt", "<object><script>w('</object>')</script></object>",
                Call(1, "<object><script>w('</object>')</script></object>"),
                Functions({"<object><script>w(\\'</object>\\')</script></object>"})},
        ScanRow{"CommentInsideABlockDoesNotEndIt", "<object><!-- </object> --></object>",
                Call(1, "<object><!-- </object> --></object>"), Functions({"<object><!-- </object> --></object>"})},
        // Old browsers read conditional comments: blocks in comments are
        // converted, but other markup there counts for nothing.
        ScanRow{"BlockInAComment", "<!--[if IE]><object>a</object><![endif]-->",
                "<!--[if IE]>" + Call(1, "<object>a</object>") + "<![endif]-->", Functions({"<object>a</object>"})},
        // A block that a conversion replaced in a comment is its own work,
        // known as a noscript element of the markup is: a second run leaves
        // it; but any other noscript there counts for nothing.
        ScanRow{"BlockConvertedInACommentPassedOver",
                "<!--[if IE]>" + Call(7, "<object>a</object>") + "<![endif]--><object>b</object>",
                "<!--[if IE]>" + Call(7, "<object>a</object>") + "<![endif]-->" + Call(1, "<object>b</object>"),
                Functions({"<object>b</object>"})},
        ScanRow{"BlockConvertedInALfCommentPassedOver", "<!--\n" + Call(2, "<object>a</object>", "\n") + "\n-->",
                "<!--\n" + Call(2, "<object>a</object>", "\n") + "\n-->", ""},
        ScanRow{"BlockConvertedTwiceInACommentPassedOver", "<!--" + Call(2, Call(1, "<object>a</object>")) + "-->",
                "<!--" + Call(2, Call(1, "<object>a</object>")) + "-->", ""},
        ScanRow{"OwnNoscriptInACommentCountsForNothing",
                "<!--[if IE]><noscript><object>a</object></noscript><![endif]-->",
                "<!--[if IE]><noscript>" + Call(1, "<object>a</object>") + "</noscript><![endif]-->",
                Functions({"<object>a</object>"})},
        ScanRow{"CallWithoutTheNoscriptEndIsNotItsOwn",
                "<!--" + Call(3, "<object>a</object>").substr(0, Call(3, "<object>a</object>").size() - 11) + "x-->",
                "<!--" + Call(3, "").substr(0, Call(3, "").size() - 13) + Call(1, "<object>a</object>") + "\r\nx-->",
                Functions({"<object>a</object>"})},
        ScanRow{"RawTextStartInACommentIsText", "<!-- <script> --><object>a</object><!-- </script> -->",
                "<!-- <script> -->" + Call(1, "<object>a</object>") + "<!-- </script> -->",
                Functions({"<object>a</object>"})},
        ScanRow{"QuoteInACommentIsText", "<!-- <a title=\" --><object>a</object>\"",
                "<!-- <a title=\" -->" + Call(1, "<object>a</object>") + "\"", Functions({"<object>a</object>"})},
        ScanRow{"LfPageGetsLf", "<p>\n<object>\n</object>\n", "<p>\n" + Call(1, "<object>\n</object>", "\n") + "\n",
                Functions({"<object> </object>"})},
        ScanRow{"AnyBytesPass", std::string("\0\xff<object>\0</object>\x80", 21),
                std::string("\0\xff", 2) + Call(1, std::string("<object>\0</object>", 18)) + "\x80",
                Functions({std::string("<object>\0</object>", 18)})}),
    RowName<ScanRow>);

// A piece of markup as the tokenizer's states find it, one byte at a time.
struct StatesToken {
    // The random token test compares these kinds with detail::MarkupToken's kinds as integers, so
    // the order of the enumerators must stay the same in both. None means that no token was found.
    enum Kind { StartTag, EndTag, Comment, Other, None } kind = None;
    // start is the "<"; end is one past the token's last byte, or the text size when the token is
    // unclosed.
    std::size_t start = 0, end = 0;
    // True only when the token's closing ">" or "-->" was found.
    bool closed = false;
};

// The HTML tokenizer's whitespace set; unlike IsBlankByte it includes tab and form feed.
bool IsTokenizerBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// ASCII letters only; high bytes never start a tag name.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of a tag whose name starts at `at`, by the states of the HTML
// tokenizer from "tag name" on.
StatesToken TagByStates(std::string_view text, std::size_t start, std::size_t at, StatesToken::Kind kind)
{
    // Named after the HTML tokenizer's tag states from "tag name" on; Double and Single are quoted
    // attribute values, and Slash is the self-closing start tag state.
    enum State {
        Name,
        BeforeName,
        AttributeName,
        AfterName,
        BeforeValue,
        Double,
        Single,
        Unquoted,
        AfterQuoted,
        Slash
    };
    // Scanning starts on the first byte of the name, just after "<" or "</".
    State state = Name;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const bool blank = IsTokenizerBlank(c);
        // ">" ends the tag in every state except inside a quoted value, so "<a b='>'>" ends at the
        // second ">".
        if (c == '>' && state != Double && state != Single)
            return {kind, start, at + 1, true};
        switch (state) {
        // A blank ends the name and "/" goes to Slash; every other byte stays part of the name.
        case Name: state = blank ? BeforeName : c == '/' ? Slash : Name; break;
        case BeforeName:
            if (c == '/') {
                state = Slash;
            } else if (!blank) {
                state = AttributeName;  // "=" too starts a name here
            }
            break;
        case AttributeName:
        // The two states share one transition. "=" leads to a value only after a name has begun,
        // so in "<x/ =" the "=" only starts a name and a quote after it opens nothing.
        case AfterName: state = blank ? AfterName : c == '/' ? Slash : c == '=' ? BeforeValue : AttributeName; break;
        // Blanks before a value are skipped; any byte other than a quote starts an unquoted value.
        case BeforeValue: state = blank ? BeforeValue : c == '"' ? Double : c == '\'' ? Single : Unquoted; break;
        case Double: state = c == '"' ? AfterQuoted : Double; break;
        case Single: state = c == '\'' ? AfterQuoted : Single; break;
        // An unquoted value ends only at a blank or ">", so a quote inside it, as in href=x"y, is
        // a literal byte.
        case Unquoted: state = blank ? BeforeName : Unquoted; break;
        case AfterQuoted:
        // After a closing quote or a "/", a non-blank byte starts the next attribute name with no
        // blank between them.
        case Slash: state = blank ? BeforeName : c == '/' ? Slash : AttributeName; break;
        }
    }
    // No ">" was found: the tag runs to the end of the text and stays open.
    return {kind, start, text.size(), false};
}

// Finds the first token that starts at or after from, using the same distinctions the tokenizer
// makes after "<".
StatesToken TokenByStates(std::string_view text, std::size_t from)
{
    // The "<!", "<?" and "</"+non-letter cases are bogus comments that run to the first ">", with
    // quotes ignored.
    const auto toGreater = [&](std::size_t start, std::size_t at) {
        const std::size_t end = text.find('>', at);
        return end == std::string_view::npos ? StatesToken{StatesToken::Other, start, text.size(), false}
                                             : StatesToken{StatesToken::Other, start, end + 1, true};
    };
    // The loop stops before the last byte, so a final "<" starts nothing.
    for (std::size_t at = from; at + 1 < text.size(); ++at) {
        if (text[at] != '<')
            continue;
        const char next = text[at + 1];
        if (IsLetter(next))
            return TagByStates(text, at, at + 1, StatesToken::StartTag);
        // "</>" is therefore a closed Other token of three bytes. When "</" are the last two bytes
        // the test fails, and because next is not "!" the scan goes on and finds no token.
        if (next == '/' && at + 2 < text.size())
            return IsLetter(text[at + 2]) ? TagByStates(text, at, at + 2, StatesToken::EndTag) : toGreater(at, at + 2);
        // The search for "-->" begins at the first dash, so "<!-->" is a closed comment of five
        // bytes.
        if (next == '!' && text.substr(at + 2, 2) == "--") {
            const std::size_t end = text.find("-->", at + 2);
            return end == std::string_view::npos ? StatesToken{StatesToken::Comment, at, text.size(), false}
                                                 : StatesToken{StatesToken::Comment, at, end + 3, true};
        }
        if (next == '!' || next == '?')
            return toGreater(at, at + 2);
    }
    // Kind None, which the callers treat as the end of the scan.
    return {};
}

TEST(TokenRandom, AgreesWithTheTokenizerStatesOnAnyMixOfTagBytes)
{
    static constexpr std::string_view Pieces[] = {
        "<a", "<P ", "</b", " ",    "\t",  "/",  "=",  "\"",      "'",         ">",   "x",     "<!--",  "-->", "<!",
        "<?", "</",  "<",   "\r\n", "a=b", "= ", "\f", "<object", "</object>", "'a'", "\"b\"", "<x/ =", "--"};
    // Seed 5 with up to 39 pieces gives 5000 fixed inputs.
    std::mt19937 random(5);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int n = random() % 40; n > 0; --n)
            text += Pieces[random() % std::size(Pieces)];
        // Walks token by token, each new search starting where the last token ended, as the
        // production scan calls NextToken.
        for (std::size_t at = 0;;) {
            const StatesToken expected = TokenByStates(text, at);
            const detail::MarkupToken token = detail::NextToken(text, at);
            if (expected.kind == StatesToken::None) {
                // The production tokenizer signals that no token is left by returning a start
                // equal to the text size.
                ASSERT_EQ(token.start, text.size()) << ::testing::PrintToString(text);
                break;
            }
            ASSERT_EQ(static_cast<int>(token.kind), static_cast<int>(expected.kind)) << ::testing::PrintToString(text);
            ASSERT_EQ(token.start, expected.start) << ::testing::PrintToString(text);
            ASSERT_EQ(token.end, expected.end) << ::testing::PrintToString(text);
            ASSERT_EQ(token.closed, expected.closed) << ::testing::PrintToString(text);
            at = token.end;
        }
    }
}

// Lowercases ASCII only and keeps the length, so positions in the copy match the page and high
// bytes are untouched.
std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lowered;
}

// The scan step by step as the rule is stated, token by token, registering
// in run through RegisterFlashBlock: an object start tag opens a block that the
// first object end tag closes; a noscript element is passed over to its
// first end tag that starts with "</noscript"; raw-text elements to their
// first "</name"; in a comment only "<object" counts, and a block there
// that stands as a conversion replaced it (its call and "<noscript>" before
// it in the comment, "</noscript>" after it, with CR LF or LF) is passed
// over. The content of raw-text elements and comments inside a block or a
// noscript element does not count.
std::string ScanByTheRule(ConversionRun& run, const std::string& page)
{
    // Accepts the block at start..end in the comment whose body begins at commentBody only when it
    // stands exactly as a conversion wrote it. The comment text before the block must end with
    // "(); </script>", a line end, "<noscript>" and a line end, and the page must go on after the
    // block with a line end and "</noscript>" (11 bytes). CR LF is tried first, then LF, using the
    // same line end on both sides.
    const auto convertedBefore = [&](std::size_t commentBody, std::size_t start, std::size_t end) {
        for (const std::string lineEnd : {"\r\n", "\n"}) {
            const std::string opened = "(); </script>" + lineEnd + "<noscript>" + lineEnd;
            // Only text inside the current comment counts, so a call written before "<!--" cannot
            // vouch for the block.
            const std::string_view before = std::string_view(page).substr(commentBody, start - commentBody);
            if (!before.ends_with(opened) || page.compare(end, lineEnd.size() + 11, lineEnd + "</noscript>") != 0)
                continue;
            constexpr std::string_view callStart = "<script language=\"JavaScript\"> displaySWF_";
            const std::size_t call = before.rfind(callStart);
            if (call == std::string_view::npos)
                continue;
            const std::size_t digits = call + callStart.size();
            // The text between the last call start and the tail, for example "23" in
            // "displaySWF_23(); </script>\n<noscript>\n". It must be non-empty and contain only
            // digits.
            const std::string_view number = before.substr(digits, before.size() - opened.size() - digits);
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos)
                return true;
        }
        return false;
    };
    const std::string lowered = Lowered(page);
    const auto startsAt = [&](std::size_t at, std::string_view prefix) {
        return lowered.compare(at, prefix.size(), prefix) == 0;
    };
    // The name is read after "<" or "</" and must end at the end of the page, a tokenizer blank,
    // "/" or ">", so "<scripts" and "<titles" do not match.
    const auto named = [&](const StatesToken& token, std::string_view name) {
        const std::size_t at = token.start + (token.kind == StatesToken::EndTag ? 2 : 1);
        const std::size_t end = at + name.size();
        return startsAt(at, name)
               && (end == page.size() || IsTokenizerBlank(page[end]) || page[end] == '/' || page[end] == '>');
    };
    // Whether the token starts a raw-text element; `after` is then one past
    // the name of its end tag, or npos when it has none.
    const auto rawTextEnd = [&](const StatesToken& token, std::size_t& after) {
        // The end of a raw-text element is located by a plain case-insensitive search for "</name"
        // after the start tag, so quotes and comments inside it count for nothing. In
        // "<title>x</titlex" the raw text ends just before the trailing x.
        for (const std::string_view name : {"script", "style", "textarea", "title", "xmp"}) {
            if (token.kind != StatesToken::StartTag || !named(token, name))
                continue;
            const std::size_t close = lowered.find("</" + std::string(name), token.end);
            // npos means the element has no end tag.
            after = close == std::string::npos ? close : close + 2 + name.size();
            return true;
        }
        return false;
    };
    // The first end tag from `at` on that isEnd accepts, passing over raw
    // text and comments; or a token of kind None.
    const auto endTag = [&](std::size_t at, auto isEnd) {
        for (;;) {
            const StatesToken token = TokenByStates(page, at);
            if (token.kind == StatesToken::None || (token.kind == StatesToken::EndTag && isEnd(token)))
                return token;
            std::size_t after = 0;
            // The min turns npos into the page size, where the next search finds no token and
            // returns None.
            at = rawTextEnd(token, after) ? std::min(after, page.size()) : token.end;
        }
    };
    // The calls use LF only when the page has an LF and no CR at all; any other page gets CR LF.
    const bool lfPage = page.find('\r') == std::string::npos && page.find('\n') != std::string::npos;
    std::string output;
    // copied marks how much of the page is already in the output; commentEnd is 0 or one past the
    // current comment's "-->"; commentBody points just after its "<!--".
    std::size_t copied = 0, at = 0, commentEnd = 0, commentBody = 0;
    while (at < page.size()) {
        StatesToken open;
        const bool inComment = at < commentEnd;
        // Inside a comment only a plain "<object" counts; once none is left before the comment
        // ends, the scan resumes after the comment.
        if (inComment) {
            const std::size_t object = lowered.find("<object", at);
            if (object >= commentEnd) {
                at = commentEnd;
                continue;
            }
            open = TokenByStates(page, object);
        } else {
            open = TokenByStates(page, at);
            std::size_t after = 0;
            if (open.kind == StatesToken::None)
                break;
            // A comment is entered rather than skipped, because blocks inside conditional comments
            // are converted too.
            if (open.kind == StatesToken::Comment) {
                commentEnd = open.end;
                at = commentBody = open.start + 4;
                continue;
            }
            // Matched as a prefix, so any case of "<noscript" opens the element. The element is
            // passed over to the first end tag that starts with "</noscript", with raw text and
            // comments skipped along the way.
            if (open.kind == StatesToken::StartTag && startsAt(open.start, "<noscript")) {
                const StatesToken close = endTag(
                    open.end, [&](const StatesToken& token) { return startsAt(token.start, "</noscript"); });
                // An unclosed start tag, an unclosed end tag or a missing end stops the scan, and
                // the rest of the page is copied as it stands.
                if (!open.closed || !close.closed || close.kind == StatesToken::None)
                    break;
                at = close.end;
                continue;
            }
            if (rawTextEnd(open, after)) {
                // A raw-text element with no end tag likewise ends the scan.
                if (after == std::string::npos)
                    break;
                at = after;
                continue;
            }
            // Every other token, including end tags and foreign start tags, is passed over whole.
            if (open.kind != StatesToken::StartTag || !startsAt(open.start, "<object")) {
                at = open.end;
                continue;
            }
        }
        // Nested object start tags are not counted: the first object end tag outside raw text and
        // comments closes the block.
        const StatesToken close = endTag(open.end, [&](const StatesToken& token) { return named(token, "object"); });
        if (!open.closed || !close.closed || close.kind == StatesToken::None)
            break;
        // A block that is already converted is passed over without registering, so it uses no
        // number and adds no function.
        if (inComment && convertedBefore(commentBody, open.start, close.end)) {
            at = close.end;
            continue;
        }
        output += page.substr(copied, open.start - copied);
        // Registering yields the block's replacement markup and appends its function line to
        // run.scriptBuffer.
        std::string call = RegisterFlashBlock(run, page.substr(open.start, close.end - open.start));
        // The call is built with CR LF; on an LF-only page each CR LF is rewritten to LF.
        for (std::size_t crlf; lfPage && (crlf = call.find("\r\n")) != std::string::npos;)
            call.replace(crlf, 2, "\n");
        output += call;
        copied = at = close.end;
    }
    // Whatever follows the last block, or the point where the scan stopped, is copied unchanged.
    return output + page.substr(copied);
}

TEST(ScanRandom, AgreesWithTheRuleOnAnyMixOfTags)
{
    // The wrapper pieces with numbers 1 and 23, and their "</noscript>" endings, let random pages
    // contain blocks that look already converted, so convertedBefore is exercised.
    static constexpr std::string_view Pieces[] = {
        "<object", "<OBJECT id='a'>", "<!--", "-->", "\"", "'", " title=\"", "<p a=", "=", "<!x>", "</ ", "</object>",
        "</Object>", "<noscript>", "</noscript>", "</NOSCRIPT", "<noscript", "<Noscript>", "text", " ", "\r\n", "<",
        "<o", "</", ">", "<p>", "\\", "<script>", "<SCRIPT\t", "</script>", "</Script", "<scripts", "<style/",
        "</style", "<textarea\n", "</textarea>", "<title>", "</title", "<titles>", "<xmp\f", "</xmp>",
        // what a conversion writes around a block
        "<script language=\"JavaScript\"> displaySWF_1(); </script>\r\n"
        "<noscript>\r\n",
        "<script language=\"JavaScript\"> displaySWF_23(); </script>\n"
        "<noscript>\n",
        "\r\n</noscript>", "\n</noscript>"};
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        for (int n = random() % 60; n > 0; --n)
            page += Pieces[random() % std::size(Pieces)];
        ConversionRun byTheRule;
        const std::string expected = ScanByTheRule(byTheRule, page);
        const std::string& expectedFunctions = byTheRule.scriptBuffer;
        ConversionRun run;
        ASSERT_EQ(RewriteBlocks(run, page), expected) << ::testing::PrintToString(page);
        ASSERT_EQ(run.scriptBuffer, expectedFunctions) << ::testing::PrintToString(page);
        // HasFlashBlocks must be true exactly when the model registered at least one block.
        ASSERT_EQ(HasFlashBlocks(page), !expectedFunctions.empty()) << ::testing::PrintToString(page);
    }
}

// A converted page keeps its blocks inside noscript only: a second run has
// nothing to convert.
TEST(HasFlashBlocks, IsFalseForAPageConvertedBefore)
{
    ConversionRun run;
    const std::string page = "<head></head><body><object data='a.swf'></object></body>";
    ASSERT_TRUE(HasFlashBlocks(page));
    // After conversion every block sits inside a noscript element, which the scan passes over.
    EXPECT_FALSE(HasFlashBlocks(RewriteBlocks(run, page)));
}

// So does one whose blocks stood in conditional comments, as old pages wrote
// a movie for Internet Explorer: a second run changes nothing.
TEST(HasFlashBlocks, IsFalseForAPageConvertedBeforeWithBlocksInComments)
{
    // Both line ends are checked, because convertedBefore recognizes converted blocks in comments
    // only by an exact line-end pattern.
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        ConversionRun run;
        const std::string page = "<head></head><body>" + lineEnd + "<!--[if IE]><object classid=\"x\">" + lineEnd
                                 + "<param name=\"movie\" value=\"a.swf\"></object><![endif]-->" + lineEnd
                                 + "<!--[if !IE]>--><object data=\"a.swf\"></object><!--<![endif]-->" + lineEnd
                                 + "</body>";
        ASSERT_TRUE(HasFlashBlocks(page));
        const std::string converted = RewriteBlocks(run, page);
        EXPECT_FALSE(HasFlashBlocks(converted)) << converted;
        // Run a second time over the same run, the converted page must come back byte for byte
        // unchanged.
        EXPECT_EQ(RewriteBlocks(run, converted), converted);
    }
}

// -------------------------------------------------------------- encodings --

// In Shift_JIS, GBK and Big5 the second byte of a character can be 0x5C, the
// backslash: escaping it would end the script's string early.
struct EncodingRow : NamedRow {
    std::string head;                // the page before its one block
    std::string blockText;           // stands inside the block
    std::string expectedInFunction;  // how it stands in the function line
};

class DeclaredEncoding : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(DeclaredEncoding, DecidesWhatIsOneCharacterWhenEscaping)
{
    const EncodingRow& row = GetParam();
    ConversionRun run;
    // The rewritten page is ignored; only the escaping of the block text in the function line is
    // checked.
    RewriteBlocks(run, row.head + "<object title=\"" + row.blockText + "\"></object>");
    EXPECT_EQ(run.scriptBuffer, Functions({"<object title=\"" + row.expectedInFunction + "\"></object>"}));
}

const std::string So = "\x83\x5C";  // Shift_JIS katakana so: 83 5C
const std::string Xu0 = "\xB3\x5C"
                        "0";  // Big5 xu then "0": B3 5C 30

// Under a recognized double-byte encoding a 0x5C that follows a lead byte stays unescaped. Without
// a declaration, under an unknown label or a single-byte one, after a UTF-8 byte order mark, or
// with the declaration after the first 1024 bytes, it is escaped like any backslash. When a lead
// byte is followed by a low byte or a line end, the production code closes and reopens the string
// with "'+'".
INSTANTIATE_TEST_SUITE_P(
    Markup, DeclaredEncoding,
    ::testing::Values(
        EncodingRow{"ShiftJisMetaCharset", "<meta charset=\"Shift_JIS\">", So, So},
        EncodingRow{"WindowsCodePageName", "<META CHARSET=cp932>", So, So},
        EncodingRow{"HttpEquivContentType", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">",
                    Xu0, Xu0},
        EncodingRow{"ContentBeforeHttpEquiv", "<meta content='text/html;charset= \"big5\"' http-equiv=content-type>",
                    Xu0, Xu0},
        EncodingRow{"AfterCommentsAndOtherTags",
                    "<!-- <meta charset=utf-8> --><html lang=ja><meta name=x charset=sjis>", So, So},
        // A lone lead byte would take the backslash of the next escape for
        // its trail byte: the string is closed after it and goes on.
        EncodingRow{"LeadByteBeforeALowByteGoesAlone", "<meta charset=sjis>", "\x83'" + So, "\x83'+'\\'" + So},
        EncodingRow{"LeadByteBeforeALineEndGoesAlone", "<meta charset=gbk>", "\xB3\r\n" + Xu0, "\xB3'+'\\r\\n" + Xu0},
        EncodingRow{"TrailByteIsNoLeadByte", "<meta charset=sjis>", "\x81\x81\\", "\x81\x81\\\\"},
        EncodingRow{"NoDeclarationEscapesBytes", "<html>", So, So + "\\"},
        EncodingRow{"SingleByteEncoding", "<meta charset=windows-1252>", So, So + "\\"},
        EncodingRow{"ContentWithoutHttpEquivCountsNot", "<meta content=\"text/html; charset=sjis\">", So, So + "\\"},
        EncodingRow{"FirstDeclarationWins", "<meta charset=utf-8><meta charset=sjis>", So, So + "\\"},
        // A label no browser knows declares nothing: the next meta counts.
        EncodingRow{"UnknownLabelPassedOver", "<meta charset=\"x-unknown\"><meta charset=\"Shift_JIS\">", So, So},
        EncodingRow{"UnknownContentLabelPassedOver",
                    "<meta http-equiv=content-type content=\"text/html; charset=jis-x\"><meta charset=gbk>", Xu0, Xu0},
        EncodingRow{"KnownLabelAfterUnknownWins", "<meta charset=bogus><meta charset=\" latin1\"><meta charset=sjis>",
                    So, So + "\\"},
        EncodingRow{"Utf8ByteOrderMarkWins", "\xEF\xBB\xBF<meta charset=sjis>", So, So + "\\"},
        EncodingRow{"DeclarationBeyond1024Bytes", std::string(1024, ' ') + "<meta charset=sjis>", So, So + "\\"}),
    RowName<EncodingRow>);

TEST(ScanState, NumbersGoOnAcrossPagesOfOneRun)
{
    ConversionRun run;
    RewriteBlocks(run, "<object>1</object><object>2</object>");
    // The counter carries over between pages of one run, so the first block of the second page is
    // number 3.
    EXPECT_EQ(RewriteBlocks(run, "<object>3</object>"), Call(3, "<object>3</object>"));
    // blockCounter holds the last number handed out, which here equals the number of blocks
    // registered.
    EXPECT_EQ(run.blockCounter, 3);
    EXPECT_EQ(run.scriptBuffer, Functions({"<object>1</object>", "<object>2</object>", "<object>3</object>"}));
}

// The wizard's run and a command's run share nothing: each numbers from 1.
TEST(ScanState, RunsKeepTheirNumbersApart)
{
    ConversionRun first;
    ConversionRun second;
    RewriteBlocks(first, "<object>1</object><object>2</object>");
    // A separate ConversionRun starts again at 1, and using it leaves the first run's numbering
    // untouched.
    EXPECT_EQ(RewriteBlocks(second, "<object>b</object>"), Call(1, "<object>b</object>"));
    EXPECT_EQ(RewriteBlocks(first, "<object>3</object>"), Call(3, "<object>3</object>"));
    EXPECT_EQ(second.scriptBuffer, Functions({"<object>b</object>"}));
}

TEST(ScanState, RefusesABlockWhenTheNumbersAreUsedUp)
{
    ConversionRun run;
    // At INT_MAX no further number exists.
    run.blockCounter = INT_MAX;  // every number handed out
    // Registering refuses with ConvertError before any change: the counter is not advanced and no
    // function line is written.
    EXPECT_THROW(RegisterFlashBlock(run, "<object></object>"), ConvertError);
    EXPECT_EQ(run.blockCounter, INT_MAX);
    EXPECT_EQ(run.scriptBuffer, "");
}

// --------------------------------------------------------------- includes --

struct IncludeRow : NamedRow {
    std::string before, after;  // the page is before + after; the include goes between
};

class Include : public ::testing::TestWithParam<IncludeRow> {};

TEST_P(Include, GoesWhereTheFirstMatchingRuleSays)
{
    const IncludeRow& row = GetParam();
    // The include is framed by CR LF and must appear exactly between before and after, with every
    // other byte of the page unchanged.
    EXPECT_EQ(InsertScriptInclude(row.before + row.after, "js/x.js"),
              row.before + "\r\n<script language=\"JavaScript\" src=\"js/x.js\"></script>\r\n" + row.after);
}

// Read in order, the rows show the placement: before "</head>" even when "<body>" comes first;
// otherwise after a "<head>" without attributes; otherwise before "<body", which may carry
// attributes; otherwise after "<html>"; otherwise at the start, though after a UTF-8 byte order
// mark. A "<base" inside the head pulls the include in front of it, while comments, raw text and
// quoted values are ignored.
INSTANTIATE_TEST_SUITE_P(
    Markup, Include,
    ::testing::Values(
        IncludeRow{"BeforeCloseHead", "<html><head a=1><t></t>", "</HEAD><body>"},
        IncludeRow{"CloseHeadWinsOverEarlierBody", "<body>", "</head>"},
        IncludeRow{"AfterCapitalHeadWithoutClose", "<HTML><HEAD>", "<BODY>"},
        IncludeRow{"BeforeBodyWithAttributes", "<p>", "<Body class=x>"}, IncludeRow{"AfterBareHtml", "<html>", "<p>"},
        IncludeRow{"AtStartWhenHeadHasAttributesOnly", "", "<head id=1><p>"},
        IncludeRow{"AtStartWithoutAnyTag", "", "<p>x</p>"}, IncludeRow{"EmptyPage", "", ""},
        IncludeRow{"AfterAUtf8ByteOrderMark", "\xEF\xBB\xBF", "<p>x</p>"},
        IncludeRow{"ByteOrderMarkDoesNotMoveTheHead", "\xEF\xBB\xBF<head>", "<p>"},
        // A base element before the include would make its address lead elsewhere.
        IncludeRow{"BeforeABaseInTheHead", "<head><title>t</title>", "<BASE href=\"http://cdn/\"></head>"},
        IncludeRow{"BeforeABaseWithoutAttributes", "<head>", "<base/></head>"},
        IncludeRow{"BasefontIsNoBase", "<head><basefont size=3>", "</head>"},
        IncludeRow{"BaseAfterTheIncludeStaysBehind", "<head>", "</head><body><base href=x>"},
        // Only markup counts: not comments, raw text or quoted values.
        IncludeRow{"BaseInACommentPassedOver", "<head><!-- <base href=\"/x/\"> -->", "</head>"},
        IncludeRow{"HeadEndInAScriptPassedOver", "<head><script>document.write('</head>')</script>", "</head>"},
        IncludeRow{"BaseInATitlePassedOver", "<head><title><base href=x></title>", "</head>"},
        IncludeRow{"HeadEndAndBaseInAQuotedValuePassedOver", "<head><meta content=\"</head><base href=x>\">",
                   "</head>"},
        IncludeRow{"BaseAfterACommentCounts", "<head><!-- x -->", "<base href=x></head>"}),
    RowName<IncludeRow>);

TEST(Include, EndsItsLinesAsThePageDoes)
{
    const std::string include = "<script language=\"JavaScript\" src=\"x.js\"></script>";
    // An LF-only page gets LF around the include.
    EXPECT_EQ(InsertScriptInclude("<head>\n</head>", "x.js"), "<head>\n\n" + include + "\n</head>");
    // A page with any CR gets CR LF, which matches the lfPage rule of the scan model.
    EXPECT_EQ(InsertScriptInclude("<head>\r</head>\n", "x.js"), "<head>\r\r\n" + include + "\r\n</head>\n");
    // A page with no line end gets CR LF.
    EXPECT_EQ(InsertScriptInclude("<head></head>", "x.js"), "<head>\r\n" + include + "\r\n</head>");
}

}  // namespace
}  // namespace sorvane
