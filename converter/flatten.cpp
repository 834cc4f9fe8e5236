// Putting a movie block on one line, so that it fits the single-quoted
// string of a document.write call, without changing what a browser reads.
//
// A function line takes its block flattened and escaped for the string. Both
// are done in one walk over the block (Escaped), written through a pointer
// into room made beforehand: on pages whose blocks hold hundreds of quoted
// values, making the function lines was most of a conversion's time, and a
// walk that stops at every value, line end and quote has to cost little per
// stop. The walk finds its stops 64 bytes at a time (FlattenStops).
#include "converterInternals.h"
#include "markupTokens.h"
#include "textSearch.h"

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sorvane {
namespace {

using detail::ByteClassSet;
using detail::InClass;
using detail::IsAsciiLetter;
using detail::IsQuote;
using detail::IsSpaceOrLineBreak;
using detail::LowerAscii;

constexpr std::size_t npos = detail::NotFound;

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// The markup without the bytes up to 0x20 at either end.
std::string_view Trimmed(std::string_view markup)
{
    const auto first = std::ranges::find_if_not(markup, IsBlankOrControl);
    const auto last = std::find_if_not(markup.rbegin(), markup.rend(), IsBlankOrControl).base();
    return first < last ? std::string_view(first, last) : std::string_view();
}

// What a "<" starts when this byte follows it: a tag, an end tag, a comment
// or declaration, or a processing instruction. Any other "<" is text.
bool OpensTag(char c)
{
    return IsAsciiLetter(c) || c == '/' || c == '!' || c == '?';
}

// The offset of the quote that opens a value after the "=" at `equals`
// (blanks and tabs may stand between), or npos when no quote follows.
std::size_t ValueQuoteAfter(std::string_view text, std::size_t equals)
{
    std::size_t at = equals + 1;
    while (at < text.size() && (IsSpaceOrLineBreak(text[at]) || text[at] == '\t'))
        ++at;
    return at < text.size() && IsQuote(text[at]) ? at : npos;
}

// Deleting blanks two at a time leaves one of an odd run and none of an even
// one. None is right only where markup meets markup: after the ">" of a tag
// or the closing quote of a value, or before a "<". Anywhere else the run
// parts two words ("<object\r\nwidth", "<param  name"), so it keeps a blank.
bool RunLeavesABlank(std::string_view text, std::size_t start, std::size_t end)
{
    if ((end - start) % 2 == 1)
        return true;
    const char before = text[start - 1];
    return !(before == '>' || IsQuote(before) || text[end] == '<');
}

// Whether the "<" at `at` starts a script element's start tag.
bool OpensScript(std::string_view text, std::size_t at)
{
    constexpr std::string_view Name = "script";
    const std::size_t nameEnd = at + 1 + Name.size();
    return LowerAscii(text[at + 1]) == 's' && detail::StartsWithLowered(text.substr(at + 1), Name)
           && nameEnd < text.size() && InClass(text[nameEnd], detail::TagBlank | detail::TagSlash | detail::TagClose);
}

// The offsets at which the walk has to look, for 64 bytes at a time, in the
// two places where most of a block's bytes are. Outside values: a byte of
// tag syntax (< > =), a CR or LF, a blank followed by a blank (the start of
// a run; a lone blank stays as it is), and with Escaped a byte to escape.
// Inside a quoted value: a quote, and with Escaped a byte to escape.
template <bool Escaped>
class FlattenStops {
public:
    static constexpr ByteClassSet Escapes = Escaped ? detail::ScriptEscape : 0;

    explicit FlattenStops(std::string_view text) : text_(text) {}

    // The first stop at or after from, or the text's size.
    std::size_t InMarkup(std::size_t from) { return Next(&Window::markup, from); }
    std::size_t InValue(std::size_t from) { return Next(&Window::value, from); }

    // One past the run of blanks that starts at the stop `start`.
    std::size_t RunEnd(std::size_t start)
    {
        if (const std::uint64_t others = ~window_.blanks >> (start - at_); others != 0)
            return start + static_cast<std::size_t>(std::countr_zero(others));
        return detail::SkipBlanks(text_, at_ + Width);
    }

private:
    static constexpr std::size_t Width = 64;

    struct Window {
        std::uint64_t markup = 0, value = 0;  // bit i: at + i is a stop
        std::uint64_t blanks = 0;
    };

    std::size_t Next(std::uint64_t Window::*stops, std::size_t from)
    {
        while (from < text_.size()) {
            if (from < at_ || from >= at_ + Width)
                MoveTo(from);
            if (const std::uint64_t ahead = window_.*stops >> (from - at_); ahead != 0)
                return from + static_cast<std::size_t>(std::countr_zero(ahead));
            from = at_ + Width;
        }
        return text_.size();
    }

    void MoveTo(std::size_t at)
    {
        using namespace detail;
        at_ = at;
        // A blank starts a run when a blank follows it, the byte after the
        // window included.
        const auto [blanks, markup, value] = ClassBitsEach<FlatBlank, FlattenSyntax | Escapes, Quote | Escapes>(text_,
                                                                                                                at);
        const bool blankAfter = at + Width < text_.size() && InClass(text_[at + Width], FlatBlank);
        const std::uint64_t runStarts = blanks & ((blanks >> 1) | (std::uint64_t{blankAfter} << (Width - 1)));
        window_.markup = markup | runStarts;
        window_.value = value;
        window_.blanks = blanks;
    }

    std::string_view text_;
    std::size_t at_ = npos;  // the offset that bit 0 of the window stands for
    Window window_;
};

// Copies text[from, end) to out and moves out past it. Spans are short and
// many (the bytes between two escapes): 16 bytes at a time, past the span's
// end where the text goes on (the room has 16 bytes more than it needs),
// costs less than a call of memcpy.
void CopySpan(char*& out, std::string_view text, std::size_t from, std::size_t end)
{
#ifdef __SSE2__
    if (end - from <= 64 && from + 64 <= text.size()) {
        for (std::size_t at = from; at < end; at += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (at - from)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)));
        out += end - from;
        return;
    }
#endif
    if (end == from)
        return;  // an empty text may have no bytes to point at
    std::memcpy(out, text.data() + from, end - from);
    out += end - from;
}

// Where the walk stands: between tags or inside a tag.
enum class Place { Text, Tag };

// Writes the flattened text to `out`, which has room for text.size() bytes,
// or with Escaped twice that (an escape is two bytes for one), and 16 bytes
// more for CopySpan; returns the end of what it wrote. The text comes with
// its ends trimmed: trimming the result of the run rule gives the same, as
// no run touches the ends then. The bytes between the offsets that change
// something go as whole spans.
template <bool Escaped>
char* WriteFlattened(std::string_view text, char* out)
{
    FlattenStops<Escaped> stops(text);
    std::size_t copied = 0;
    const auto copyTo = [&](std::size_t end) {
        CopySpan(out, text, copied, end);
        copied = end;
    };
    // The byte at `at` goes escaped.
    const auto escape = [&](std::size_t at) {
        copyTo(at);
        const std::string_view escaped = detail::ScriptEscapeOf[static_cast<unsigned char>(text[at])];
        out[0] = escaped[0];
        out[1] = escaped[1];
        out += 2;
        copied = at + 1;
    };
    static_assert(
        std::ranges::all_of(detail::ScriptEscapes, [](const auto& rule) { return rule.written.size() == 2; }));

    // The value that the quote at `at` opens, whose bytes stay as they are,
    // whatever they are (but escaped): returns one past its closing quote,
    // or the text's size when it is not closed.
    const auto passValue = [&](std::size_t at) {
        const char quote = text[at];
        for (std::size_t stop = at;; stop = stops.InValue(stop + 1)) {
            if (stop == text.size())
                return stop;
            if (Escaped && InClass(text[stop], detail::ScriptEscape))
                escape(stop);
            if (text[stop] == quote && stop > at)
                return stop + 1;
        }
    };
    // So do a script's, up to its end tag at `end`: a line end may close a
    // "//" comment or the "<!--" line that old pages open their scripts
    // with, and joining the lines would comment out the rest of the script.
    const auto passScript = [&](std::size_t at, std::size_t end) {
        if constexpr (Escaped)
            for (const std::string_view script = text.substr(0, end);
                 (at = detail::FindInClass<detail::ScriptEscape>(script, at)) < end; ++at)
                escape(at);
        return end;
    };

    Place place = Place::Text;
    bool scriptTag = false;         // the tag is a script element's start tag
    std::size_t valueQuote = npos;  // where the value after the last "=" of a tag opens
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t stop = stops.InMarkup(i);
        if (valueQuote <= stop) {
            // The quote after the "=" and blanks opens the value.
            i = passValue(std::exchange(valueQuote, npos));
            continue;
        }
        if ((i = stop) == text.size())
            break;
        const char c = text[i];
        if (IsSpaceOrLineBreak(c)) {
            copyTo(i);
            const std::size_t runEnd = stops.RunEnd(i);
            if (RunLeavesABlank(text, i, runEnd))
                *out++ = ' ';
            copied = i = runEnd;
            continue;
        }
        if (Escaped && InClass(c, detail::ScriptEscape)) {
            escape(i++);
            continue;
        }
        if (place == Place::Text) {
            if (c == '<' && i + 1 < text.size() && OpensTag(text[i + 1])) {
                place = Place::Tag;
                scriptTag = OpensScript(text, i);
            }
        } else if (c == '>') {
            place = Place::Text;
            if (scriptTag) {
                i = passScript(i + 1, std::min(detail::FindLowered(text, "</script", i + 1), text.size()));
                continue;
            }
        } else if (c == '=') {
            valueQuote = ValueQuoteAfter(text, i);
            if (valueQuote == i + 1) {
                // The quote right after the "=" (the usual case): the value
                // starts at once.
                i = passValue(std::exchange(valueQuote, npos));
                continue;
            }
        }
        ++i;
    }
    copyTo(text.size());
    return out;
}

}  // namespace

void detail::AppendFlattened(std::string& out, std::string_view markup)
{
    const std::string_view text = Trimmed(markup);
    const std::size_t start = out.size();
    out.resize(start + text.size() + 16);
    out.resize(static_cast<std::size_t>(WriteFlattened<false>(text, out.data() + start) - out.data()));
}

void detail::AppendFlattenedForScript(GrowingText& out, std::string_view markup)
{
    const std::string_view text = Trimmed(markup);
    char* const room = out.room(2 * text.size() + 16);
    out.grow(static_cast<std::size_t>(WriteFlattened<true>(text, room) - room));
}

std::string FlattenMarkup(std::string_view markup)
{
    std::string flat;
    detail::AppendFlattened(flat, markup);
    return flat;
}

}  // namespace sorvane
