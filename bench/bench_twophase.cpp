// One two-phase segment through the segment entry on the reference host: 10 km of 10 in
// flowline climbing at 1 degree, carrying a rich gas condensate that stays two-phase along the
// line (Beggs and Brill holdup and friction, rigorous properties, the Hamming integrator).
//
// Counters per segment: gradient evaluations (one no-slip friction factor per evaluation),
// host property evaluations, flashes, and the shares of the segment's time spent outside the
// host flash and outside every host property call (the engine's own share).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/segment_cases.h"
#include "correlations/dispatcher.h"
#include "refhost/app/segment.h"
#include "refhost/kernel/kernel_api.h"
#include "refhost/services/services.h"

namespace {

using namespace refhost::app;

SegmentCase condensate_line() {
    SegmentCase c = bench::condensate_line();
    c.method.integrator = Integrator::Hamming;
    return c;
}

void BM_TwoPhaseSegment(benchmark::State& state) {
    const SegmentCase c = condensate_line();
    refhost::kernel::sink_discard(refhost::kernel::Channel::Report);
    refhost::kernel::sink_discard(refhost::kernel::Channel::Diagnostic);
    int64_t gradients = 0, properties = 0, flashes = 0;
    double flash_seconds = 0.0, host_seconds = 0.0, total_seconds = 0.0;
    refhost::services::time_flashes(true);   // for the share of the time spent in flashes
    refhost::kernel::time_properties(true);   // and in the host's property brackets
    for (auto _ : state) {
        pip::reset_dispatcher_counts();
        refhost::kernel::reset_property_counters();
        refhost::services::reset_flash_timing();
        const auto t0 = std::chrono::steady_clock::now();
        auto r = run_segment(c);
        total_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok() || r->ierr != 0 || !(r->outlet.vapour_fraction < 1.0)) {
            state.SkipWithError("the segment did not calculate two-phase");
            break;
        }
        benchmark::DoNotOptimize(r->outlet.pressure);
        gradients += pip::dispatcher_counts()[pip::FlowRoutine::PIPCBR];
        properties += refhost::kernel::property_counters().entries;
        flashes += refhost::services::flash_timing().calls;
        flash_seconds += refhost::services::flash_timing().seconds;
        host_seconds += refhost::kernel::property_counters().seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gradients"] = benchmark::Counter(static_cast<double>(gradients) / n);
    state.counters["host_props"] = benchmark::Counter(static_cast<double>(properties) / n);
    state.counters["flashes"] = benchmark::Counter(static_cast<double>(flashes) / n);
    state.counters["outside_flash"] = benchmark::Counter(total_seconds > 0 ? 1.0 - flash_seconds / total_seconds : 0.0);
    state.counters["engine_share"] = benchmark::Counter(total_seconds > 0 ? 1.0 - host_seconds / total_seconds : 0.0);
}
BENCHMARK(BM_TwoPhaseSegment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
