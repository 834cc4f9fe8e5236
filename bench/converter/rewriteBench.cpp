// The page rewriting in memory (scan, function lines, new page text), per
// kind of page. Output and script buffer keep their memory from one run to
// the next, so the figures show the work per byte rather than the cost of
// fresh memory. The function lines are made on a second thread: the figures
// are wall-clock time. Two pieces of the rewriting are also timed alone.
#include "benchPages.h"
#include "converterInternals.h"
#include "functionLines.h"
#include "markupTokens.h"
#include "unitACConvertor.h"

#include <benchmark/benchmark.h>

namespace {

using sorvane::bench::PageKind;

class ReusedText final : public sorvane::detail::ByteSink {
public:
    void Append(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

void RewritePage(benchmark::State& state, PageKind kind)
{
    const std::string page = sorvane::bench::MakePage(kind, static_cast<std::size_t>(state.range(0)) << 20);
    const std::string include = sorvane::detail::IncludeMarkup("page.js", "\r\n");
    ReusedText output;
    sorvane::ConversionRun run;
    int blocks = 0;
    for (auto _ : state) {
        // Each pass a run of its own, in the room the one before made.
        run.blockCounter = 0;
        run.scriptBuffer.clear();
        output.text.clear();
        blocks = sorvane::detail::RewritePage(run, page, sorvane::detail::IncludePosition(page), include,
                                              sorvane::detail::PageLineEnd(page), output);
        benchmark::DoNotOptimize(output.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["blocks"] = blocks;
}

BENCHMARK_CAPTURE(RewritePage, ordinary, PageKind::Ordinary)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, unclosed, PageKind::UnclosedObjects)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, noscript, PageKind::AllInNoscript)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, blanks, PageKind::BlankRuns)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, scripts, PageKind::InScripts)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, values, PageKind::QuotedValues)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, quotes, PageKind::LongQuotes)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RewritePage, invalues, PageKind::InValues)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pieces of the rewriting one at a time, on one thread: reading the
// page's markup, and making the function lines of its blocks.
void ReadMarkup(benchmark::State& state, PageKind kind)
{
    const std::string page = sorvane::bench::MakePage(kind, std::size_t{8} << 20);
    std::size_t tokens = 0;
    for (auto _ : state) {
        tokens = 0;
        for (std::size_t at = 0; at < page.size(); ++tokens)
            at = sorvane::detail::NextToken(page, at).end;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}

// The page's blocks, from each "<object" start tag to its "</object>".
std::vector<std::string_view> BlocksOf(std::string_view page)
{
    using sorvane::detail::MarkupToken;
    const auto named = [page](MarkupToken::Kind kind) {
        return [page, kind](const MarkupToken& token) {
            return token.kind == kind && sorvane::detail::TagNamed(page, token.start, "object");
        };
    };
    std::vector<std::string_view> blocks;
    for (std::size_t at = 0;;) {
        const MarkupToken start = sorvane::detail::NextTagWhere(page, at, named(MarkupToken::Kind::StartTag));
        const MarkupToken end = sorvane::detail::NextTagWhere(page, start.end, named(MarkupToken::Kind::EndTag));
        if (start.start == page.size() || end.start == page.size())
            return blocks;
        blocks.push_back(page.substr(start.start, end.end - start.start));
        at = end.end;
    }
}

void MakeFunctionLines(benchmark::State& state, PageKind kind)
{
    const std::string page = sorvane::bench::MakePage(kind, std::size_t{8} << 20);
    const std::vector<std::string_view> blocks = BlocksOf(page);
    std::size_t blockBytes = 0;
    for (const std::string_view block : blocks)
        blockBytes += block.size();
    sorvane::detail::GrowingText lines;
    std::string flat;
    for (auto _ : state) {
        lines.clear();
        int number = 0;
        for (const std::string_view block : blocks)
            sorvane::detail::AppendFunctionLine(lines, ++number, block, nullptr, flat);
        benchmark::DoNotOptimize(lines.view().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blockBytes));
    state.counters["blocks"] = static_cast<double>(blocks.size());
}

BENCHMARK_CAPTURE(ReadMarkup, ordinary, PageKind::Ordinary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadMarkup, values, PageKind::QuotedValues)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MakeFunctionLines, ordinary, PageKind::Ordinary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MakeFunctionLines, values, PageKind::QuotedValues)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MakeFunctionLines, blanks, PageKind::BlankRuns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
