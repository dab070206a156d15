// The C++ calculation of the sweep benchmark's case (bench/flowline_10km.toml) called from
// Python: the case read once, and each call the engine restored and the case calculated as the
// program does (the loop of BM_FlowlineEngineCall in sweep_case.cpp). A module of its own, with
// an engine of its own, so that bench/sweep_throughput.py can set pipeseg.run against it call
// by call, in one process.
#include <pybind11/pybind11.h>

#include <stdexcept>

#include "bench/flowline_case.h"
#include "cli/case_file.h"
#include "cli/report.h"
#include "cli/units.h"
#include "refhost/app/segment.h"

namespace {

const pipeseg::cli::CaseFile& flowline() {
    static const pipeseg::cli::Units units;
    static const pipeseg::cli::CaseParse c = pipeseg::cli::parse_case(flowline_case_text(), "flowline_10km.toml", units);
    if (!c) throw std::runtime_error(c.error.key + ": " + c.error.message);
    return *c.value;
}

// The outlet pressure, Pa.
double calculate() {
    const pipeseg::cli::CaseFile& c = flowline();
    pybind11::gil_scoped_release release;
    refhost::app::reset_process();
    const auto r = pipeseg::cli::calculate(c);
    if (!r || !r->line.ok()) throw std::runtime_error("the flowline did not calculate");
    return r->line.outlet.pressure;
}

}  // namespace

PYBIND11_MODULE(pipeseg_bench_call, m) {
    m.def("calculate", &calculate, "Calculates the sweep benchmark's case in C++; the outlet pressure, Pa.");
}
