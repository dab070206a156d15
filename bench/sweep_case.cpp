// One case of the sweep benchmark (bench/flowline_10km.toml, the 10 km two-phase flowline) in
// C++: the calculation alone (the case read once; the engine restored and the case calculated as
// the program does, as the Python module and the sweep workers do for every case), and the whole
// case from the text of its case file, as a sweep worker calculates it.
// bench/sweep_throughput.py sets the Python call against the first.
#include <benchmark/benchmark.h>

#include "bench/flowline_case.h"
#include "cli/case_file.h"
#include "cli/report.h"
#include "cli/units.h"
#include "refhost/app/segment.h"

namespace {

void BM_FlowlineEngineCall(benchmark::State& state) {
    const pipeseg::cli::Units units;
    const pipeseg::cli::CaseParse c = pipeseg::cli::parse_case(flowline_case_text(), "flowline_10km.toml", units);
    if (!c) {
        state.SkipWithError(c.error.message.c_str());
        return;
    }
    for (auto _ : state) {
        refhost::app::reset_process();
        auto r = pipeseg::cli::calculate(*c.value);
        if (!r || !r->line.ok()) {
            state.SkipWithError("the flowline did not calculate");
            break;
        }
        benchmark::DoNotOptimize(r->line.outlet.pressure);
    }
}
BENCHMARK(BM_FlowlineEngineCall)->Unit(benchmark::kMillisecond);

void BM_FlowlineFromCaseText(benchmark::State& state) {
    const pipeseg::cli::Units units;
    const std::string text = flowline_case_text();
    for (auto _ : state) {
        const pipeseg::cli::CaseParse c = pipeseg::cli::parse_case(text, "flowline_10km.toml", units);
        refhost::app::reset_process();
        auto r = pipeseg::cli::calculate(*c.value);
        benchmark::DoNotOptimize(r->line.outlet.pressure);
    }
}
BENCHMARK(BM_FlowlineFromCaseText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
