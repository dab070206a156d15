// A pipeline of segments on the reference host, and the flow that meets both end pressures.
#include "refhost/app/pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace refhost::app {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kG = 9.80665;   // m/s2, standard gravity

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

std::string bar(double pa) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f bar", pa / 1e5);
    return b;
}

std::string kg_s(double m) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g kg/s", m);
    return b;
}

// "segment 3 of 12: " for a line of several segments; nothing for one.
std::string on_segment(int i, size_t n) {
    if (n == 1) return {};
    return "segment " + std::to_string(i) + " of " + std::to_string(n) + ": ";
}

// The line's thermal specification at the segment from start to end (m from the inlet) of a
// line of length total, the known end's temperature being known_t.
ThermalSpec placed(const ThermalSpec& line, double start, double end, double total, KnownEnd known, double known_t) {
    ThermalSpec t = line;
    auto at = [&](double from, double to, double s) { return from + (to - from) * (total > 0.0 ? s / total : 0.0); };
    switch (line.mode) {
        case ThermalMode::Isothermal: break;
        case ThermalMode::EndTemperature: {
            // Linear from the known end to the line's calculated end; each segment's calculated
            // end is its outlet downstream and its inlet upstream.
            const double from_known = known == KnownEnd::Inlet ? end : total - start;
            t.end_temperature = at(known_t, line.end_temperature, from_known);
            break;
        }
        case ThermalMode::EnergyBalance:
            t.ambient_inlet = at(line.ambient_inlet, line.ambient_outlet, start);
            t.ambient_outlet = at(line.ambient_inlet, line.ambient_outlet, end);
            break;
    }
    return t;
}

EndResult nothing() {
    EndResult e;
    e.pressure = e.temperature = e.enthalpy = e.vapour_fraction = e.density = kNaN;
    e.velocity = e.erosional_velocity = e.reynolds = e.liquid_fraction = e.gas_fraction = kNaN;
    return e;
}

// Keeps the larger value and where it is.
void consider(LineExtreme& x, double v, double distance, int segment) {
    if (!std::isfinite(v)) return;
    if (x.segment == 0 || v > x.value) x = {v, distance, segment};
}

void add_totals(PipelineResult& out) {
    out.dp_friction = out.dp_elevation = out.dp_acceleration = out.dp_total = out.heat_duty = 0.0;
    double volume = 0.0;
    bool volumes = true;
    for (LineSegmentResult& s : out.segments) {
        const SegmentResult& r = s.result;
        out.dp_friction += r.dp_friction;
        out.dp_elevation += r.dp_elevation;
        out.dp_acceleration += r.dp_acceleration;
        out.dp_total += r.dp_total;
        s.heat_duty = r.mass_flow * (r.outlet.enthalpy - r.inlet.enthalpy + kG * s.rise);
        out.heat_duty += s.heat_duty;
        volumes = volumes && r.liquid_volume.has_value();
        if (r.liquid_volume) volume += *r.liquid_volume;
    }
    if (volumes) out.liquid_volume = volume;
}

void add_profile_and_extremes(PipelineResult& out) {
    for (size_t i = 0; i < out.segments.size(); ++i) {
        const LineSegmentResult& s = out.segments[i];
        if (!s.calculated) continue;
        const int n = static_cast<int>(i) + 1;
        const SegmentResult& r = s.result;
        for (const ProfileRow& row : r.profile) {
            LinePoint p;
            static_cast<ProfileRow&>(p) = row;
            p.distance += s.start;
            p.elevation += s.start_elevation;
            p.segment = n;
            out.profile.push_back(p);
            consider(out.max_velocity, p.velocity, p.distance, n);
            if (p.erosional_velocity > 0.0)
                consider(out.max_erosional_ratio, p.velocity / p.erosional_velocity, p.distance, n);
            consider(out.max_mach, p.mach, p.distance, n);
        }
        if (!r.stored) continue;
        // The outlet at the profile's last distance: a pipe with fittings runs along its
        // equivalent length.
        const double end = s.start + r.equivalent_length.value_or(s.length);
        for (const auto& [e, at] : {std::pair{&r.inlet, s.start}, std::pair{&r.outlet, end}}) {
            consider(out.max_velocity, e->velocity, at, n);
            if (e->erosional_velocity > 0.0) consider(out.max_erosional_ratio, e->velocity / e->erosional_velocity, at, n);
        }
    }
}

}  // namespace

double PipelineResult::length() const {
    double l = 0.0;
    for (const LineSegmentResult& s : segments) l += s.length;
    return l;
}

std::vector<SegmentCase> segment_cases(const PipelineCase& c) {
    double total = 0.0;
    for (const LineSegment& s : c.segments) total += s.pipe.length;
    std::vector<SegmentCase> out;
    out.reserve(c.segments.size());
    double start = 0.0;
    for (const LineSegment& s : c.segments) {
        SegmentCase sc = c.line;
        sc.pipe = s.pipe;
        if (s.method) sc.method = *s.method;
        sc.thermal = s.thermal ? *s.thermal
                               : placed(c.line.thermal, start, start + s.pipe.length, total, c.line.known.end,
                                        c.line.known.temperature);
        out.push_back(std::move(sc));
        start += s.pipe.length;
    }
    return out;
}

Result<std::vector<LineSegment>> segments_from_profile(std::span<const ElevationPoint> points,
                                                       std::span<const double> diameters,
                                                       double max_segment_length, const PipeGeometry& pipe) {
    using R = Result<std::vector<LineSegment>>;
    if (points.size() < 2) return R::failure("an elevation profile needs at least two points");
    const size_t stretches = points.size() - 1;
    if (diameters.size() != 1 && diameters.size() != stretches)
        return R::failure("give one diameter, or one for each of the " + std::to_string(stretches) +
                          " stretches (got " + std::to_string(diameters.size()) + ")");
    if (!(max_segment_length > 0.0) || !std::isfinite(max_segment_length))
        return R::failure("the longest segment must be a positive length (got " + number(max_segment_length) + " m)");
    std::vector<LineSegment> out;
    for (size_t i = 0; i < points.size(); ++i) {
        const ElevationPoint& p = points[i];
        if (!std::isfinite(p.distance) || !std::isfinite(p.height))
            return R::failure("point " + std::to_string(i + 1) + ": the distance and the height must be numbers");
        if (i == 0) continue;
        const ElevationPoint& q = points[i - 1];
        const double length = p.distance - q.distance, rise = p.height - q.height;
        const std::string where = "point " + std::to_string(i + 1) + ": ";
        if (!(length > 0.0))
            return R::failure(where + "the distance " + number(p.distance) + " m does not increase from " +
                              number(q.distance) + " m (distances are measured along the pipe from its inlet)");
        if (std::fabs(rise) > length * (1.0 + 1e-12))
            return R::failure(where + "the height changes by " + number(rise) + " m over " + number(length) +
                              " m of pipe; a pipe cannot rise or fall more than its length");
        const double d = diameters.size() == 1 ? diameters[0] : diameters[i - 1];
        if (!(d > 0.0) || !std::isfinite(d))
            return R::failure("stretch " + std::to_string(i) + ": the diameter must be positive (got " + number(d) +
                              " m)");
        const double sine = std::clamp(rise / length, -1.0, 1.0);
        const auto pieces = static_cast<size_t>(std::ceil(length / max_segment_length * (1.0 - 1e-12)));
        for (size_t k = 0; k < std::max<size_t>(pieces, 1); ++k) {
            LineSegment s;
            s.pipe = pipe;
            s.pipe.diameter = d;
            s.pipe.length = length / static_cast<double>(std::max<size_t>(pieces, 1));
            s.pipe.inclination = std::asin(sine);
            out.push_back(std::move(s));
        }
    }
    return out;
}

namespace {

// The segments of the line where they lie, nothing calculated yet.
PipelineResult laid_out(const PipelineCase& c) {
    PipelineResult out;
    out.known_end = c.line.known.end;
    out.segments.resize(c.segments.size());
    double start = 0.0, z = c.inlet_elevation;
    for (size_t i = 0; i < c.segments.size(); ++i) {
        LineSegmentResult& s = out.segments[i];
        s.start = start;
        s.start_elevation = z;
        s.length = c.segments[i].pipe.length;
        s.rise = s.length * std::sin(c.segments[i].pipe.inclination);
        s.diameter = c.segments[i].pipe.diameter;
        start += s.length;
        z += s.rise;
    }
    return out;
}

// The line's ends, totals, status and profile from its segments.
void finish(PipelineResult& out) {
    const size_t n = out.segments.size();
    out.inlet = out.outlet = nothing();
    if (const LineSegmentResult& f = out.segments.front(); f.calculated) out.inlet = f.result.inlet;
    if (const LineSegmentResult& l = out.segments.back(); l.calculated) out.outlet = l.result.outlet;
    if (out.ok()) {
        add_totals(out);
        // Calculated, with whatever a segment had to say beyond that.
        out.status = n == 1 ? out.segments[0].result.status : "calculated";
        if (n > 1)
            for (size_t i = 0; i < n; ++i)
                if (const std::string& st = out.segments[i].result.status; st != "calculated")
                    out.status += "; " + on_segment(static_cast<int>(i) + 1, n) + st;
    } else {
        out.dp_friction = out.dp_elevation = out.dp_acceleration = out.dp_total = out.heat_duty = kNaN;
    }
    add_profile_and_extremes(out);
}

}  // namespace

PipelineResult line_of_one(const SegmentCase& c, SegmentResult r) {
    PipelineCase p;
    p.line = c;
    p.segments = {LineSegment{c.pipe, std::nullopt, std::nullopt}};
    PipelineResult out = laid_out(p);
    out.known_end = r.known_end;
    out.mass_flow = r.mass_flow;
    out.segments[0].calculated = true;
    out.segments[0].result = std::move(r);
    if (!out.segments[0].result.ok()) {
        out.failed = 1;
        out.ierr = out.segments[0].result.ierr;
        out.status = out.segments[0].result.status;
    }
    finish(out);
    return out;
}

Result<PipelineResult> run_pipeline(const PipelineCase& c) {
    // The line is one calculation: another thread cannot run between its segments.
    const EngineClaim claim;
    if (!claim) return Result<PipelineResult>::failure(std::string(kEngineBusy));
    const size_t n = c.segments.size();
    if (n == 0) return Result<PipelineResult>::failure("the line has no segments");
    if (n > 1 && !c.line.fittings.empty())
        return Result<PipelineResult>::failure("fittings belong to a line of one segment");
    std::vector<SegmentCase> cases = segment_cases(c);
    for (size_t i = 0; i < n; ++i)
        if (Status s = check_segment_case(cases[i]); !s)
            return Result<PipelineResult>::failure(on_segment(static_cast<int>(i) + 1, n) + s.message());

    PipelineResult out = laid_out(c);

    // Property tables are the line's: the first segment builds them and keeps them in host
    // workspace, the others reload them, and they are released at the end unless the case
    // keeps them (a point outside their grid is flashed).
    const PropertyOptions& props = c.line.properties;
    const bool share_tables = n > 1 && props.model == PropertyModel::Tables && !props.saved_table;
    std::optional<int64_t> line_table;

    // From the known end on: each segment starts from the state the one before it calculated.
    const bool downstream = c.line.known.end == KnownEnd::Inlet;
    KnownState known = c.line.known;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = downstream ? k : n - 1 - k;
        const int number_i = static_cast<int>(i) + 1;
        SegmentCase& sc = cases[i];
        sc.known = known;
        if (share_tables) {
            sc.properties.keep_table = !line_table;
            sc.properties.saved_table = line_table;
        }
        Result<SegmentResult> r = run_segment(sc);
        if (share_tables && !line_table && r && r->properties.tables && r->properties.saved_table > 0)
            line_table = r->properties.saved_table;
        if (!r) {
            out.failed = number_i;
            out.error = r.error();
            out.status = on_segment(number_i, n) + "cannot be calculated: " + r.error();
            break;
        }
        if (k == 0) out.mass_flow = r->mass_flow;
        LineSegmentResult& s = out.segments[i];
        s.calculated = true;
        s.result = std::move(*r);
        if (!s.result.ok()) {
            out.failed = number_i;
            out.ierr = s.result.ierr;
            out.status = on_segment(number_i, n) + s.result.status;
            break;
        }
        const EndResult& next = s.result.calculated();
        known.pressure = next.pressure;
        known.temperature = next.temperature;
        known.enthalpy = next.enthalpy;
    }

    if (line_table && !props.keep_table) release_table(*line_table);
    finish(out);
    return out;
}

// ---- Flow-rate solve -------------------------------------------------------------------

namespace {

// A first flow from Darcy-Weisbach with the fully rough friction factor of each segment and
// the mean density of the line (the inlet density, scaled by the mean pressure for a gas):
// dp - rho g dz = m^2 sum f L / (2 rho D A^2).
double first_flow(const PipelineCase& c, double outlet_pressure) {
    const double pin = c.line.known.pressure;
    double rho = 0.0;
    bool gas = true;
    {
        std::vector<std::string> names(c.line.fluid.components);
        Result<Fluid> fluid = Fluid::define(std::span<const std::string>(names),
                                            std::span<const double>(c.line.fluid.mole_fractions),
                                            std::span<const InteractionParameter>(c.line.fluid.interactions));
        if (fluid) {
            Result<Stream> s = Stream::at_tp(*fluid, 1.0, FlowBasis::Mass, c.line.known.temperature, pin,
                                             flash_settings(c.line));
            if (s) {
                rho = s->density();
                gas = s->vapour_fraction() > 0.5;
            }
        }
    }
    if (!(rho > 0.0)) rho = 100.0;
    if (gas) rho *= (pin + outlet_pressure) / (2.0 * pin);
    double resistance = 0.0, rise = 0.0;
    for (const LineSegment& s : c.segments) {
        const PipeGeometry& p = s.pipe;
        const double od = p.inner_pipe_diameter.value_or(0.0);
        const double area = std::numbers::pi / 4.0 * (p.diameter * p.diameter - od * od);
        const double dh = p.diameter - od;
        const double rel = std::max(p.roughness.value_or(4.572e-5) / dh, 1e-6);
        const double f = 0.25 / std::pow(std::log10(rel / 3.7), 2.0);
        resistance += f * p.length / (2.0 * rho * dh * area * area) / p.efficiency.value_or(1.0);
        rise += p.length * std::sin(p.inclination);
    }
    const double drive = pin - outlet_pressure - rho * kG * rise;
    // When the estimate leaves nothing to drive the flow (a rising line of uncertain holdup),
    // start from a tenth of the flow the whole pressure difference would drive.
    const double dp = drive > 0.0 ? drive : 0.1 * std::fabs(pin - outlet_pressure);
    return std::sqrt(std::max(dp, 1.0) / resistance);
}

// A calculated trial: its flow, how far its outlet pressure is from the one asked for, and the
// parts of its pressure drop.
struct Probe {
    double m = 0.0;
    bool ok = false;
    double g = kNaN;   // calculated outlet pressure minus the one asked for, Pa
    double dp_flow = 0.0, dp_elevation = 0.0;
    std::shared_ptr<PipelineResult> line;
};

// The root in the square of the flow of the secant through two trials.
std::optional<double> secant(const Probe& a, const Probe& b) {
    if (!(a.ok && b.ok) || a.g == b.g) return std::nullopt;
    const double a2 = a.m * a.m, b2 = b.m * b.m;
    const double s2 = b2 - b.g * (b2 - a2) / (b.g - a.g);
    if (!(s2 > 0.0)) return std::nullopt;
    return std::sqrt(s2);
}

}  // namespace

Result<FlowSolveResult> solve_flow(const PipelineCase& c, double outlet_pressure, const FlowSolveOptions& o) {
    using R = Result<FlowSolveResult>;
    const EngineClaim claim;
    if (!claim) return R::failure(std::string(kEngineBusy));
    if (c.line.known.end != KnownEnd::Inlet)
        return R::failure("a flow-rate solve needs the inlet state known (and the outlet pressure)");
    if (!std::isfinite(outlet_pressure) || outlet_pressure <= 0.0)
        return R::failure("the outlet pressure must be positive (got " + number(outlet_pressure) + " Pa)");
    if (c.segments.empty()) return R::failure("the line has no segments");

    const double pin = c.line.known.pressure;
    const double drop = pin - outlet_pressure;
    double rise = 0.0;
    for (const LineSegment& s : c.segments) rise += s.pipe.length * std::sin(s.pipe.inclination);

    FlowSolveResult out;
    if (drop <= 0.0 && rise >= 0.0) {
        out.outcome = FlowSolveOutcome::NoFlow;
        out.message = "no flow reaches an outlet pressure of " + bar(outlet_pressure) + " from " + bar(pin) +
                      " at the inlet: the line " + (rise > 0.0 ? "rises" : "is level") +
                      ", so the outlet pressure must be below the inlet pressure";
        return out;
    }
    const double tolerance = std::max(1.0, o.tolerance * std::fabs(drop));

    PipelineCase trial_case = c;
    trial_case.line.known.basis = FlowBasis::Mass;
    trial_case.line.known.enthalpy.reset();
    auto calculate = [&](double m) -> Result<Probe> {
        trial_case.line.known.flow = m;
        Result<PipelineResult> r = run_pipeline(trial_case);
        if (!r) return r.status();
        Probe p;
        p.m = m;
        p.ok = r->ok();
        out.trials.push_back({m, p.ok ? r->outlet.pressure : kNaN, r->ierr, r->status});
        if (p.ok) {
            p.g = r->outlet.pressure - outlet_pressure;
            p.dp_elevation = r->dp_elevation;
            p.dp_flow = r->dp_total - r->dp_elevation;
        }
        p.line = std::make_shared<PipelineResult>(std::move(*r));
        return p;
    };
    auto finish = [&](FlowSolveOutcome outcome, const Probe* at, std::string message) {
        out.outcome = outcome;
        out.message = std::move(message);
        if (at) {
            out.mass_flow = at->m;
            out.line = *at->line;
        }
        return out;
    };

    // The flow the quadratic model of a calculated trial gives: the part of the drop that
    // depends on the flow grows with its square, the elevation part stays.
    auto model = [&](const Probe& p) {
        const double left = drop - p.dp_elevation;
        if (left <= 0.0 || p.dp_flow <= 0.0) return p.m * 0.25;
        return p.m * std::sqrt(left / p.dp_flow);
    };

    std::optional<Probe> lo, hi;   // lo: arrives above the outlet pressure; hi: below it, or fails
    std::optional<Probe> last, before;   // the two latest calculated trials
    std::vector<double> widths;          // of the bracket, step by step
    double m = first_flow(c, outlet_pressure);
    const double smallest = m * 1e-6;
    for (int n = 0; n < o.max_calculations; ++n) {
        Result<Probe> p = calculate(m);
        if (!p) return finish(FlowSolveOutcome::NotConverged, nullptr,
                              "the line cannot be calculated at " + kg_s(m) + ": " + p.error());
        if (p->ok && std::fabs(p->g) <= tolerance) return finish(FlowSolveOutcome::Solved, &*p, "");
        if (p->ok && p->g > 0.0) lo = *p;
        else hi = *p;
        if (p->ok) {
            before = last;
            last = *p;
        }

        if (lo && hi) {
            const double width = hi->m - lo->m;
            if (!hi->ok && width <= 1e-3 * hi->m)
                return finish(FlowSolveOutcome::ChokesBefore, &*lo,
                              "the line carries at most about " + kg_s(lo->m) + ": the outlet pressure is then " +
                                  bar(outlet_pressure + lo->g) + ", above the " + bar(outlet_pressure) +
                                  " asked for, and a larger flow fails (" + hi->line->status + ")");
            // Secant in the square of the flow through the two latest calculated trials, else
            // the model of the latest, inside the bracket; bisection when that leaves the
            // bracket or the bracket has not halved in two steps.
            std::optional<double> s = before ? secant(*before, *last) : std::nullopt;
            double next = s ? *s : last ? model(*last) : 0.5 * (lo->m + hi->m);
            const bool stalled = widths.size() >= 2 && width > 0.5 * widths[widths.size() - 2];
            if (!(next > lo->m && next < hi->m) || stalled) next = 0.5 * (lo->m + hi->m);
            widths.push_back(width);
            m = next;
        } else if (lo) {
            // Every trial so far arrives above the outlet pressure: more flow.
            double next = model(*lo);
            if (std::optional<double> s = before ? secant(*before, *last) : std::nullopt; s && *s > lo->m) next = *s;
            m = std::clamp(next, 1.01 * lo->m, 10.0 * lo->m);
        } else {
            // Every trial so far loses too much, or fails: less flow.
            const double next = hi->ok ? std::min(model(*hi), 0.8 * hi->m) : 0.3 * hi->m;
            if (next < smallest)
                return finish(FlowSolveOutcome::NoFlow, nullptr,
                              "even a flow of " + kg_s(hi->m) + " arrives " +
                                  (hi->ok ? "at " + bar(outlet_pressure + hi->g) + ", below the " + bar(outlet_pressure) +
                                                " asked for"
                                          : "nowhere (" + hi->line->status + ")") +
                                  ": the line cannot carry any flow from " + bar(pin) + " to " +
                                  bar(outlet_pressure) + (rise > 0.0 ? " (it rises " + number(rise) + " m)" : ""));
            m = next;
        }
    }
    std::string message = "no flow found within " + std::to_string(o.max_calculations) + " calculations of the line";
    if (lo && hi) message += " (it lies between " + kg_s(lo->m) + " and " + kg_s(hi->m) + ")";
    return finish(FlowSolveOutcome::NotConverged, nullptr, message);
}

}  // namespace refhost::app
