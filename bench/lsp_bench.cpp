// vibdesc lsp: the time from a change of a document to its diagnostics, on the typical and the
// large description file. A change message (the whole text, as full sync sends it) goes into the
// server as it would arrive on standard input; the clock stops when the diagnostics notification
// is written out as text. Two texts take turns, so that no change repeats the one before.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "generator.h"
#include "lsp/server.h"

namespace {

std::string ChangeMessage(const std::string& text, long version) {
    const vibdesc::Json message = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", "file:///bench.xml"}, {"version", version}}},
              {"contentChanges", {{{"text", text}}}}}}};
    return message.dump();
}

void ChangeToDiagnostics(benchmark::State& state, kel_bench::Shape shape) {
    const std::string text = kel_bench::MakeDescription(shape, 1);
    vibdesc::Server server;
    vibdesc::Receive(server, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    const vibdesc::Json open = {{"jsonrpc", "2.0"},
                                {"method", "textDocument/didOpen"},
                                {"params",
                                 {{"textDocument",
                                   {{"uri", "file:///bench.xml"},
                                    {"languageId", "xml"},
                                    {"version", 1},
                                    {"text", text}}}}}};
    vibdesc::Receive(server, open.dump());
    // A mistake typed and taken back: each change is linted anew.
    const std::string changes[] = {ChangeMessage(text + "<!-- edited -->\n", 2),
                                   ChangeMessage(text, 3)};
    std::size_t turn = 0;
    for (auto _ : state) {
        const std::vector<vibdesc::Json> out = vibdesc::Receive(server, changes[turn++ % 2]);
        std::string written;
        for (const vibdesc::Json& message : out) written += message.dump();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

BENCHMARK_CAPTURE(ChangeToDiagnostics, typical, kel_bench::Shape::kTypical)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangeToDiagnostics, large, kel_bench::Shape::kLarge)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
