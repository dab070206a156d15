// The typed C++ entry of the library (pipeseg::run) and the C entry over it (pipeseg_run): a
// segment or a pipeline of segments through the application interface's run_segment.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "pipeseg/pipeseg.hpp"
#include "pipeseg/run.h"
#include "refhost/app/pipeline.h"
#include "refhost/app/segment.h"

namespace pipeseg {

namespace app = refhost::app;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

app::PhaseModel to_app(Phases p) {
    switch (p) {
        case Phases::Vapour: return app::PhaseModel::Vapour;
        case Phases::Liquid: return app::PhaseModel::Liquid;
        case Phases::ThreePhase: return app::PhaseModel::ThreePhase;
        case Phases::FreeWater: return app::PhaseModel::FreeWater;
        case Phases::VapourLiquid: break;
    }
    return app::PhaseModel::VapourLiquid;
}

app::ThermalMode to_app(Thermal t) {
    switch (t) {
        case Thermal::EndTemperature: return app::ThermalMode::EndTemperature;
        case Thermal::EnergyBalance: return app::ThermalMode::EnergyBalance;
        case Thermal::Isothermal: break;
    }
    return app::ThermalMode::Isothermal;
}

app::ThermalSpec thermal_of(const Segment& s, double known_temperature) {
    app::ThermalSpec t;
    t.mode = to_app(s.thermal);
    t.end_temperature = s.thermal == Thermal::Isothermal ? known_temperature : s.end_temperature;
    t.ambient_inlet = s.ambient_inlet;
    t.ambient_outlet = s.ambient_outlet;
    t.u = s.u;
    t.heat_added = s.heat_added;
    return t;
}

// The segment-method key of an equation (the engine's KMETH).
int equation_key(Equation e) {
    using Key = pip::SegmentMethodKey;
    Key k = Key::ConstantGradient;
    switch (e) {
        case Equation::Smith: k = Key::Smith; break;
        case Equation::Weymouth: k = Key::Weymouth; break;
        case Equation::Aga: k = Key::AgaTransmission; break;
        case Equation::Oliphant: k = Key::Oliphant; break;
        case Equation::PanhandleA: k = Key::PanhandleA; break;
        case Equation::PanhandleB: k = Key::PanhandleB; break;
        case Equation::HazenWilliams: k = Key::HazenWilliams; break;
        case Equation::ConstantGradient: break;
    }
    return static_cast<int>(k);
}

app::MethodOptions method_of(const Method& m) {
    app::MethodOptions a;
    if (m.equation) a.equation = equation_key(*m.equation);
    a.estimate_tolerance = m.estimate_tolerance;
    a.integrator = m.integrator == Integrator::Hamming ? app::Integrator::Hamming : app::Integrator::HostOde;
    a.profile_points = m.profile_points;
    a.holdup_key = m.holdup_key;
    a.pressure_drop_key = m.pressure_drop_key;
    a.initial_step = m.initial_step;
    a.ode_tolerance = m.ode_tolerance;
    a.ode_step_factor = m.ode_step_factor;
    a.flash_tolerance = m.flash_tolerance;
    a.flash_iterations = m.flash_iterations;
    a.erosional_constant = m.erosional_constant;
    a.continue_past_choke = m.continue_past_choke;
    a.report_warnings = m.report_warnings;
    a.message_level = m.message_level;
    return a;
}

app::FittingKind to_app(FittingKind k) {
    switch (k) {
        case FittingKind::Elbow: return app::FittingKind::Elbow;
        case FittingKind::Tee: return app::FittingKind::Tee;
        case FittingKind::BranchTee: return app::FittingKind::BranchTee;
        case FittingKind::GateValve: return app::FittingKind::GateValve;
        case FittingKind::ButterflyValve: return app::FittingKind::ButterflyValve;
        case FittingKind::Entrance: return app::FittingKind::Entrance;
        case FittingKind::RoundedEntrance: return app::FittingKind::RoundedEntrance;
        case FittingKind::Exit: return app::FittingKind::Exit;
        case FittingKind::Enlargement: return app::FittingKind::Enlargement;
        case FittingKind::Contraction: return app::FittingKind::Contraction;
        case FittingKind::Orifice: return app::FittingKind::Orifice;
        case FittingKind::ControlValve: return app::FittingKind::ControlValve;
        case FittingKind::Restriction: return app::FittingKind::Restriction;
        case FittingKind::LossCoefficient: return app::FittingKind::LossCoefficient;
        case FittingKind::EquivalentLength: return app::FittingKind::EquivalentLength;
        case FittingKind::ReynoldsDependent: return app::FittingKind::ReynoldsDependent;
    }
    return app::FittingKind::Elbow;
}

// The application's line: the fluid, the known end, the property model, the fittings and the
// method are the line's (a segment may have its own method), the geometry and the thermal
// specification every segment's own.
app::PipelineCase pipeline_case(const Case& c) {
    app::PipelineCase p;
    app::SegmentCase& a = p.line;
    a.fluid.components = c.fluid.components;
    a.fluid.mole_fractions = c.fluid.mole_fractions;
    for (const Interaction& ip : c.fluid.interactions) a.fluid.interactions.push_back({ip.a, ip.b, ip.kij});
    a.fluid.phases = to_app(c.fluid.phases);

    a.known.end = c.known.end == End::Inlet ? app::KnownEnd::Inlet : app::KnownEnd::Outlet;
    a.known.pressure = c.known.pressure;
    a.known.temperature = c.known.temperature;
    a.known.flow = c.known.flow;
    a.known.basis = c.known.basis == FlowBasis::Mass ? app::FlowBasis::Mass : app::FlowBasis::Molar;

    a.method = method_of(c.method);
    if (c.properties.model == PropertyModel::Tables) {
        a.properties.model = app::PropertyModel::Tables;
        if (!c.properties.pressures.empty() || !c.properties.temperatures.empty())
            a.properties.grid = app::PropertyGrid{c.properties.pressures, c.properties.temperatures};
    }
    for (const Fitting& f : c.fittings)
        a.fittings.list.push_back({.kind = to_app(f.kind), .count = f.count, .rounding = f.rounding, .k = f.k,
                                   .diameter = f.diameter, .angle = f.angle, .thickness = f.thickness, .cv = f.cv,
                                   .area = f.area, .length = f.length});
    a.fittings.connection = c.fitting_connection;

    for (const Segment& s : c.segments) {
        app::LineSegment l;
        l.pipe.diameter = s.diameter;
        l.pipe.inner_pipe_diameter = s.inner_pipe_diameter;
        l.pipe.length = s.length;
        l.pipe.inclination = s.inclination;
        l.pipe.roughness = s.roughness;
        l.pipe.efficiency = s.efficiency;
        l.thermal = thermal_of(s, c.known.temperature);
        if (s.method) l.method = method_of(*s.method);
        p.segments.push_back(std::move(l));
    }
    return p;
}

EndState end_state(const app::EndResult& e) {
    return {e.pressure, e.temperature,     e.enthalpy,        e.vapour_fraction, e.density,     e.velocity,
            e.erosional_velocity, e.reynolds, e.liquid_fraction, e.gas_fraction, e.regime};
}

// The profile point of a row of the line.
ProfilePoint profile_point(const app::ProfileRow& r) {
    return {r.distance,           r.temperature,        r.pressure,           r.enthalpy,        r.density,
            r.heat_flow,          r.vapour_fraction,    r.liquid_fraction,    r.reynolds,        r.friction_factor,
            r.velocity,           r.holdup,             r.ambient_temperature, r.erosional_velocity,
            r.liquid_velocity,    r.vapour_velocity,    r.liquid_mass_flow,   r.vapour_mass_flow,
            r.choke};
}

SegmentOutcome outcome(app::SegmentResult&& r) {
    SegmentOutcome o;
    o.inlet = end_state(r.inlet);
    o.outlet = end_state(r.outlet);
    o.dp = {r.dp_friction, r.dp_elevation, r.dp_acceleration, r.dp_total};
    o.holdup = r.holdup;
    o.liquid_volume = r.liquid_volume;
    o.ierr = r.ierr;
    o.istat = r.istat;
    o.status = std::move(r.status);
    o.stopped_at = r.stopped_at;
    o.equivalent_length = r.equivalent_length;
    o.tables = r.properties.tables;
    o.tables_given_up = std::move(r.properties.abandoned);
    o.messages = std::move(r.messages);
    return o;
}

// "segment 2 of 3: ..." for a pipeline, the text alone for one segment.
std::string on_segment(const std::string& text, size_t i, size_t n) {
    if (n == 1) return text;
    return "segment " + std::to_string(i + 1) + " of " + std::to_string(n) + ": " + text;
}

}  // namespace

Result run(const Case& c) {
    Result out;
    out.inlet = out.outlet = EndState{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0};
    out.dp = {kNaN, kNaN, kNaN, kNaN};
    if (c.segments.empty()) {
        out.error = "the case has no segments";
        return out;
    }
    // The whole line is one calculation: another thread cannot start between its segments.
    const app::EngineClaim claim;
    if (!claim) {
        out.error = std::string(app::kEngineBusy);
        return out;
    }
    // Every call comes out as in a fresh process: nothing kept from an earlier case.
    app::reset_process();

    app::Result<app::PipelineResult> line = app::run_pipeline(pipeline_case(c));
    if (!line) {
        out.error = line.error();
        return out;
    }
    app::PipelineResult& p = *line;
    if (!p.error.empty()) out.error = p.status;
    out.mass_flow = p.mass_flow;
    out.ierr = p.ierr;
    out.status = p.status;
    const size_t n = p.segments.size();
    // The messages in the order of calculation: downstream from the inlet, upstream from the outlet.
    for (size_t k = 0; k < n; ++k) {
        const size_t i = p.known_end == app::KnownEnd::Inlet ? k : n - 1 - k;
        if (p.segments[i].calculated)
            for (const std::string& m : p.segments[i].result.messages) out.messages.push_back(on_segment(m, i, n));
    }
    for (app::LineSegmentResult& s : p.segments)
        if (s.calculated) out.segments.push_back(outcome(std::move(s.result)));
    for (const app::LinePoint& row : p.profile) out.profile.push_back(profile_point(row));
    out.inlet = end_state(p.inlet);
    out.outlet = end_state(p.outlet);
    if (p.ok()) {
        out.dp = {p.dp_friction, p.dp_elevation, p.dp_acceleration, p.dp_total};
        out.liquid_volume = p.liquid_volume;
    }
    return out;
}

const char* version() {
#ifdef PIPSEG_VERSION
    return PIPSEG_VERSION;
#else
    return "0.0.0";
#endif
}

}  // namespace pipeseg

// ---- The C entry ------------------------------------------------------------------------

namespace {

void copy_text(char* to, size_t size, const std::string& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

pipeseg::Case c_case(const PIPESEG_CASE& in) {
    pipeseg::Case c;
    const int64_t nc = std::max<int64_t>(in.ncomp, 0);
    for (int64_t i = 0; i < nc; ++i) {
        c.fluid.components.emplace_back(in.components[i] ? in.components[i] : "");
        c.fluid.mole_fractions.push_back(in.mole_fractions[i]);
    }
    switch (in.phases) {
        case 1: c.fluid.phases = pipeseg::Phases::Vapour; break;
        case 2: c.fluid.phases = pipeseg::Phases::Liquid; break;
        case 3: c.fluid.phases = pipeseg::Phases::ThreePhase; break;
        case 12: c.fluid.phases = pipeseg::Phases::FreeWater; break;
        default: break;
    }
    c.known.end = (in.known_end & 1) ? pipeseg::End::Outlet : pipeseg::End::Inlet;
    c.known.pressure = in.pressure;
    c.known.temperature = in.temperature;
    c.known.flow = in.flow;
    c.known.basis = (in.molar & 1) ? pipeseg::FlowBasis::Molar : pipeseg::FlowBasis::Mass;
    auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
    for (int64_t i = 0; i < std::max<int64_t>(in.nsegments, 0); ++i) {
        const PIPESEG_SEGMENT& s = in.segments[i];
        pipeseg::Segment g;
        g.diameter = s.diameter;
        g.length = s.length;
        g.inclination = s.inclination;
        if (s.inner_pipe_diameter > 0.0) g.inner_pipe_diameter = s.inner_pipe_diameter;
        g.roughness = given(s.roughness);
        g.efficiency = given(s.efficiency);
        g.thermal = s.thermal == 1   ? pipeseg::Thermal::EndTemperature
                    : s.thermal == 2 ? pipeseg::Thermal::EnergyBalance
                                     : pipeseg::Thermal::Isothermal;
        g.end_temperature = s.end_temperature;
        g.ambient_inlet = s.ambient_inlet;
        g.ambient_outlet = s.ambient_outlet;
        g.u = s.u;
        g.heat_added = s.heat_added;
        c.segments.push_back(g);
    }
    c.method.integrator = in.integrator == 1 ? pipeseg::Integrator::Hamming : pipeseg::Integrator::HostOde;
    if (in.profile_points >= 0) c.method.profile_points = static_cast<int>(std::min<int64_t>(in.profile_points, 1 << 30));
    if (in.holdup_key > 0) c.method.holdup_key = static_cast<int>(std::min<int64_t>(in.holdup_key, 1 << 30));
    if (in.pressure_drop_key > 0)
        c.method.pressure_drop_key = static_cast<int>(std::min<int64_t>(in.pressure_drop_key, 1 << 30));
    return c;
}

void c_end(const pipeseg::EndState& e, PIPESEG_END& out) {
    out.pressure = e.pressure;
    out.temperature = e.temperature;
    out.enthalpy = e.enthalpy;
    out.vapour_fraction = e.vapour_fraction;
    out.density = e.density;
    out.velocity = e.velocity;
    out.regime = e.regime;
}

}  // namespace

extern "C" PIP_API int64_t pipeseg_run(const PIPESEG_CASE* in, PIPESEG_RESULT* out, double* profile,
                                       const int64_t* capacity) {
    if (!out) return PIPESEG_RUN_REFUSED;
    *out = PIPESEG_RESULT{};
    if (!in || (in->ncomp > 0 && (!in->components || !in->mole_fractions)) ||
        (in->nsegments > 0 && !in->segments)) {
        copy_text(out->status, sizeof out->status, "the case is incomplete (a null pointer)");
        return PIPESEG_RUN_REFUSED;
    }
    const pipeseg::Result r = pipeseg::run(c_case(*in));
    c_end(r.inlet, out->inlet);
    c_end(r.outlet, out->outlet);
    out->dp_friction = r.dp.friction;
    out->dp_elevation = r.dp.elevation;
    out->dp_acceleration = r.dp.acceleration;
    out->dp_total = r.dp.total;
    out->ierr = r.ierr;
    out->ok = r.ok() ? -1 : 0;
    copy_text(out->status, sizeof out->status, r.error.empty() ? r.status : r.error);
    std::string messages;
    for (const std::string& m : r.messages) messages += m + "\n";
    copy_text(out->messages, sizeof out->messages, messages);

    // The profile, row by row, as far as the caller's array reaches.
    const int64_t rows = static_cast<int64_t>(r.profile.size());
    out->nprofile = rows;
    const int64_t room = (profile && capacity) ? std::max<int64_t>(*capacity, 0) : 0;
    for (int64_t i = 0; i < std::min(rows, room); ++i) {
        const pipeseg::ProfilePoint& p = r.profile[static_cast<size_t>(i)];
        const double row[PIPESEG_PROFILE_COLUMNS] = {
            p.distance,     p.temperature, p.pressure,        p.enthalpy,        p.density,
            p.heat_flow,    p.vapour_fraction, p.liquid_fraction, p.reynolds,    p.friction_factor,
            p.velocity,     p.holdup,      p.ambient_temperature, p.erosional_velocity,
            p.liquid_velocity, p.vapour_velocity, p.liquid_mass_flow, p.vapour_mass_flow};
        std::copy(std::begin(row), std::end(row), profile + i * PIPESEG_PROFILE_COLUMNS);
    }
    if (!r.error.empty()) return PIPESEG_RUN_REFUSED;
    return r.ok() ? PIPESEG_RUN_CALCULATED : PIPESEG_RUN_FAILED;
}
