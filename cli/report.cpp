// The text report of a segment or a line.
#include "cli/report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/output_file.h"
#include "cli/version.h"

namespace pipeseg::cli {

namespace app = refhost::app;

namespace {

constexpr double kBar = 1.0e5;            // Pa
constexpr double kZeroCelsius = 273.15;   // K
constexpr double kInch = 0.0254;          // m
constexpr int64_t kNothingToReport = -9999;   // status words: nothing to report

// printf into a string.
template <class... A>
std::string f(const char* format, A... a) {
    char b[256];
    std::snprintf(b, sizeof b, format, a...);
    return b;
}

// A number in a fixed-width column, "n/a" when it does not exist.
std::string col(double v, const char* format, int width = 18) {
    const std::string s = std::isfinite(v) ? f(format, v) : "n/a";
    if (static_cast<int>(s.size()) >= width) return " " + s;
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string col_text(std::string_view s, int width = 18) {
    if (static_cast<int>(s.size()) >= width) return " " + std::string(s);
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + std::string(s);
}

std::string phases_text(app::PhaseModel p) {
    switch (p) {
        case app::PhaseModel::VapourLiquid: return "vapour-liquid flashes";
        case app::PhaseModel::Vapour: return "vapour only";
        case app::PhaseModel::Liquid: return "liquid only";
        case app::PhaseModel::ThreePhase: return "vapour and two liquids";
        case app::PhaseModel::FreeWater: return "vapour, liquid and free water";
    }
    return "";
}

std::string method_text(std::string_view what, const std::optional<int>& key, int default_key,
                        std::span<const app::MethodKey> table) {
    const int k = key.value_or(default_key);
    std::string name;
    for (const app::MethodKey& m : table)
        if (m.key == k) name = m.name.empty() ? std::string(m.description) : std::string(m.name);
    return std::string(what) + " " + name + " (key " + std::to_string(k) + (key ? "" : ", default") + ")";
}

std::string celsius(double k) { return f("%.2f degC", k - kZeroCelsius); }

// The fittings in words: "4 elbow, 1 gate-valve, exit, k 0.5 at 80 mm, ...".
std::string fittings_text(const app::PipeFittings& fittings) {
    using K = app::FittingKind;
    std::string out;
    for (const app::Fitting& x : fittings.list) {
        std::string item(app::fitting_name(x.kind));
        switch (x.kind) {
            case K::Elbow: case K::Tee: case K::BranchTee: case K::GateValve: case K::ButterflyValve:
            case K::ReynoldsDependent: item = std::to_string(x.count) + " " + item; break;
            case K::RoundedEntrance: item += f(" (class %d)", x.rounding); break;
            case K::Enlargement: case K::Contraction: case K::Orifice:
                item += f(" to %.1f mm", x.diameter.value_or(0.0) * 1e3);
                break;
            case K::ControlValve: item += f(" Cv %.4g", x.cv); break;
            case K::Restriction: item += f(" %.4g cm2 Cv %.4g", x.area * 1e4, x.cv); break;
            case K::LossCoefficient:
                item += f(" %.4g", x.k) + (x.diameter ? f(" at %.1f mm", *x.diameter * 1e3) : std::string());
                break;
            case K::EquivalentLength: item += f(" %.4g m", x.length); break;
            default: break;
        }
        out += (out.empty() ? "" : ", ") + item;
    }
    return out;
}

// Which property model ran, and on tables their grid; when tables were asked for and given up,
// why.
std::vector<std::string> properties_lines(const app::PropertyOptions& asked, const app::PropertyOutcome& o) {
    if (asked.model == app::PropertyModel::Rigorous) return {"a flash at every point"};
    if (!o.tables) return {"a flash at every point: the tables were given up (" + o.abandoned + ")"};
    std::string first = o.reloaded ? "tables reloaded from host workspace" : "tables built by flashes on a grid";
    if (o.single_component) first += ", single-component model on the saturation curve";
    const app::PropertyGrid& g = o.grid;
    if (g.pressures.empty() || g.temperatures.empty()) return {first};
    return {first, f("%zu pressures %.4g to %.4g bar x %zu temperatures ", g.pressures.size(),
                     g.pressures.front() / kBar, g.pressures.back() / kBar, g.temperatures.size()) +
                       celsius(g.temperatures.front()) + " to " + celsius(g.temperatures.back())};
}

// The property model of every segment of a line: once when they all ran alike; otherwise each
// run of consecutive segments that ran alike ("segments 2 to 12: ..."), with the tables' grid
// once when every segment on tables has the same. Segments not calculated are left out.
std::vector<std::string> line_properties_lines(const app::PropertyOptions& asked, const app::PipelineResult& l) {
    struct Run {
        size_t first = 0, last = 0;
        std::vector<std::string> lines;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < l.segments.size(); ++i) {
        if (!l.segments[i].calculated) continue;
        std::vector<std::string> d = properties_lines(asked, l.segments[i].result.properties);
        if (!runs.empty() && runs.back().last + 1 == i && runs.back().lines == d) runs.back().last = i;
        else runs.push_back({i, i, std::move(d)});
    }
    if (runs.empty())
        return {asked.model == app::PropertyModel::Rigorous ? "a flash at every point"
                                                            : "tables asked for; no segment was calculated"};
    if (runs.size() == 1 && runs[0].first == 0 && runs[0].last + 1 == l.segments.size()) return runs[0].lines;
    // The second line of a description is the grid of its tables.
    std::optional<std::string> grid;
    bool same_grid = true;
    for (const Run& r : runs) {
        if (r.lines.size() < 2) continue;
        if (grid && *grid != r.lines[1]) same_grid = false;
        grid = r.lines[1];
    }
    std::vector<std::string> out;
    for (const Run& r : runs) {
        const std::string which = r.first == r.last ? f("segment %zu: ", r.first + 1)
                                                    : f("segments %zu to %zu: ", r.first + 1, r.last + 1);
        out.push_back(which + r.lines[0]);
        if (r.lines.size() > 1 && !same_grid) out.push_back("  " + r.lines[1]);
    }
    if (grid && same_grid) out.push_back(*grid + " (the grid of every segment on tables)");
    return out;
}

// Rows of the short profile table: every point when there are few, else kProfileRows points
// evenly spread over the profile, both ends included.
constexpr size_t kProfileRows = 11;

// The choke row, when there is one, is always among them.
template <class Row>
std::vector<size_t> profile_rows(const std::vector<Row>& profile) {
    const size_t n = profile.size();
    std::vector<size_t> rows;
    if (n <= kProfileRows) {
        for (size_t i = 0; i < n; ++i) rows.push_back(i);
        return rows;
    }
    for (size_t k = 0; k < kProfileRows; ++k)
        rows.push_back(static_cast<size_t>(std::lround(static_cast<double>(k) * static_cast<double>(n - 1) /
                                                       static_cast<double>(kProfileRows - 1))));
    for (size_t i = 0; i < n; ++i) {
        if (!profile[i].choke) continue;
        if (std::find(rows.begin(), rows.end(), i) == rows.end()) {
            rows.push_back(i);
            std::sort(rows.begin(), rows.end());
        }
    }
    return rows;
}

// The shortest text that reads back to the same double; empty for NaN and infinities.
std::string csv_number(double v) {
    if (!std::isfinite(v)) return "";
    char b[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(b, sizeof b, "%.*g", digits, v);
        if (std::strtod(b, nullptr) == v) break;
    }
    return b;
}


std::string km_or_m(double m) { return m >= 1e3 ? f("%.4g km", m / 1e3) : f("%.4g m", m); }

// The unit an engine's message writes in capitals after a number ("50 K", "1.0E+05 PA"), as
// it is written in a sentence; empty when the word is not one.
std::string_view unit_spelling(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
        {"K", "K"}, {"R", "R"}, {"F", "F"}, {"C", "C"}, {"PA", "Pa"}, {"KPA", "kPa"}, {"MPA", "MPa"},
        {"BAR", "bar"}, {"PSI", "psi"}, {"PSIA", "psia"}, {"FT", "ft"}, {"M", "m"}, {"KG", "kg"}, {"J", "J"},
        {"W", "W"}};
    for (const auto& [caps, written] : kUnits)
        if (word == caps) return written;
    return {};
}

// "methane", in sentences: the first letter of an engine's message line in capitals only, and
// the units after numbers as they are written.
std::string sentence_case(std::string_view text) {
    std::string out;
    bool start = true;
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const unsigned char u = static_cast<unsigned char>(ch);
        if (out.empty() && ch == ' ') {
            ++i;
            continue;
        }
        if (std::isalpha(u)) {
            size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            const std::string_view word = text.substr(i, end - i);
            const bool after_number = out.size() >= 2 && out.back() == ' ' &&
                                      std::isdigit(static_cast<unsigned char>(out[out.size() - 2]));
            const std::string_view unit = after_number ? unit_spelling(word) : std::string_view();
            if (!unit.empty()) {
                out += unit;
            } else {
                for (size_t k = 0; k < word.size(); ++k) {
                    const unsigned char w = static_cast<unsigned char>(word[k]);
                    out.push_back(static_cast<char>(start && k == 0 ? std::toupper(w) : std::tolower(w)));
                }
            }
            start = false;
            i = end;
            continue;
        }
        out.push_back(ch);
        if (ch == '.') start = true;
        ++i;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string joined(const app::EngineMessage& m) {
    std::string t;
    for (const std::string& l : m.lines) {
        std::string_view v(l);
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        t += (t.empty() ? "" : " ") + std::string(v);
    }
    return t;
}

std::string where(const app::SegmentResult& r) {
    return r.stopped_at ? f(" %.1f m from the segment's inlet", *r.stopped_at) : std::string();
}

// One engine message as a sentence.
std::string sentence(const app::EngineMessage& m, const app::SegmentResult& r) {
    const std::string& w = m.routine;
    const int n = m.number;
    const std::string text = joined(m);
    if (w == "PIPCAL" && m.severity == 2 && n == 1)
        return "The stream at the known end moves faster than sound" +
               (r.choke ? f(" (%.1f m/s against a sonic velocity of %.1f m/s)", r.choke->velocity,
                            r.choke->sonic_velocity)
                        : std::string()) +
               ", so the segment was not calculated: a lower flow, a higher pressure or a wider pipe brings it "
               "below the sonic velocity.";
    if (w == "PIPCAL" && m.severity == 3 && (n == 2 || n == 4))
        return std::string("A single component without the energy balance is calculated as one phase, here ") +
               (text.find("LIQUID") != std::string::npos ? "liquid" : "vapour") +
               ": give phases = \"vapour\" or \"liquid\" to choose it, or use the energy balance for both phases.";
    if (w == "PIPCAL" && m.severity == 3 && n == 5)
        return "The superficial velocities at the ends lie outside the range the flow-regime map was made for "
               "(gas 0.05 to 500 m/s, liquid 0.005 to 50 m/s): the flow regimes named at the ends are uncertain; "
               "the pressure drop does not depend on them.";
    if (w == "PIPINT" && m.severity == 3 && n == 3)
        return "The flow reached the sonic velocity (Mach 1)" +
               (r.choke ? f(" %.1f m from the segment's inlet at %.4f bar", r.choke->position, r.choke->pressure / kBar)
                        : std::string()) +
               " and the calculation went on past it (continue_past_choke = true): beyond that point the results "
               "describe a flow that the pipe cannot pass as given.";
    if (w == "PIPINT" && m.severity == 2) {
        const bool zero = text.find("NEGATIVE PRESSURE") != std::string::npos;
        return "The host ODE solver stopped" + where(r) + ": " +
               (zero ? std::string("the pressure falls to zero there, so the line cannot carry this flow; a lower "
                                   "flow or a wider pipe does")
                     : std::string("its step became too small for its tolerance; the Hamming integrator "
                                   "(integrator = \"hamming\") or a larger ode_tolerance may get through")) +
               ".";
    }
    if (w == "PIPINT" && m.severity == 0)
        return "An upstream calculation with a heat or temperature profile along the pipe is not available.";
    if (w == "PIPOUT" && n == 2)
        return "The Hamming integrator needed more than 10 halvings of its step for the accuracy asked for" + where(r) +
               ": the host ODE solver (integrator = \"host-ode\"), or shorter segments, may get through.";
    if (w == "PIPOUT" && n == 3)
        return "The first integration step was zero, below 1e-5 of the length, or of the wrong sign "
               "(method.initial_step).";
    if (w == "PIPOUT" && n == 5)
        return "The Hamming integrator needed more than 200000 steps" + where(r) +
               ": a larger initial_step, or the host ODE solver (integrator = \"host-ode\"), gets through.";
    if (w == "PIPOUT" && n == 4)
        return "The acceleration pressure gradient changed by more than a factor of 100 between two points of the "
               "segment, so the acceleration pressure drop may be in error.";
    if (text.starts_with("HOST SERVICE ")) {
        // "HOST SERVICE <name> FAILED WITH STATUS <n>. <how the calculation goes on>"
        std::istringstream words(text.substr(13));
        std::string service, failed, with, status, code, how;
        words >> service >> failed >> with >> status >> code;
        std::getline(words, how);
        if (!code.empty() && code.back() == '.') code.pop_back();
        how = sentence_case(how);
        if (!how.empty()) how[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(how[0])));
        return "The host's service " + service + " failed (status " + code +
               ") at a point and the calculation went on: " + how;
    }
    if (w == "PIPOUT" && n == 1) return "The Hamming integrator left the length of the pipe" + where(r) + ".";
    if (w == "PIPFFT" && m.severity == 3 && n == 17)
        return "The model of the acceleration pressure drop is not valid at these conditions, so the pressure drop "
               "may be in error; shorter segments keep each fit of the model near its own conditions.";
    if (w == "PIPFFT" && m.severity == 0) return sentence_case(text) + " is not available in this engine.";
    if (w == "PIPFFT" && m.severity <= 2) return "The segment was refused: " + app::error_text(r.ierr) + ".";
    if (w == "PIPFLU") return "The fluid's properties could not be evaluated at a point of the segment" + where(r) + ".";
    if (w == "PIPSON") return "The sonic velocity of the stream could not be calculated.";
    if (m.severity == -1)
        return "The correlation of " + w + " is not part of this engine; the no-slip values stood in for it.";
    const char* kind = m.severity == 3 ? "warning" : m.severity == 0 ? "option not available" : "error";
    return w + " " + kind + " " + std::to_string(n) + ": " + sentence_case(text) +
           (text.empty() || text.back() == '.' ? "" : ".");
}

// The short status words of a segment's end: "slug or intermittent (4)".
std::string regime_text(const app::EndResult& e, bool stored) {
    return stored ? std::string(app::regime_name(e.regime)) + " (" + std::to_string(e.regime) + ")" : std::string("n/a");
}

// A standard volume flow (m3/s) with its reference conditions: "12.9431 MSm3/d at 15.00 degC and
// 101.325 kPa" (Sm3/d below a tenth of a million).
std::string standard_flow_text(double volume_flow, const FlowInput& fl) {
    const double per_day = volume_flow * 86400.0;
    return (per_day >= 1e5 ? f("%.6g MSm3/d", per_day / 1e6) : f("%.6g Sm3/d", per_day)) + " at " +
           celsius(fl.reference_temperature) + f(" and %.3f kPa", fl.reference_pressure / 1e3);
}

std::string flow_text(const CaseFile& c, const Calculation& k) {
    const app::PipelineResult& l = k.line;
    const FlowInput& fl = c.flow;
    switch (fl.form) {
        case FlowForm::Mass: return f("mass flow %.6g kg/s", l.mass_flow);
        case FlowForm::Molar: return "molar flow " + fl.shown + f(", mass flow %.6g kg/s", l.mass_flow);
        case FlowForm::Volume:
            return "volume flow " + fl.shown + f(" at the known end (%.4g kg/m3), mass flow %.6g kg/s", fl.density,
                                                  l.mass_flow);
        case FlowForm::StandardVolume:
            return "standard volume flow " + fl.shown + " at " + celsius(fl.reference_temperature) +
                   f(" and %.3f kPa, mass flow %.6g kg/s", fl.reference_pressure / 1e3, l.mass_flow);
        case FlowForm::Solved:
            return f("mass flow %.6g kg/s", l.mass_flow) +
                   (k.standard_volume_flow ? " (" + standard_flow_text(*k.standard_volume_flow, fl) + ")" : "") +
                   ", found from the end pressures";
    }
    return "";
}

std::string thermal_text(const app::ThermalSpec& t) {
    switch (t.mode) {
        case app::ThermalMode::Isothermal: return "isothermal";
        case app::ThermalMode::EndTemperature: return "temperature linear to " + celsius(t.end_temperature) +
                                                      " at the calculated end";
        case app::ThermalMode::EnergyBalance:
            return "energy balance: ambient " + celsius(t.ambient_inlet) + " at the inlet, " + celsius(t.ambient_outlet) +
                   f(" at the outlet; U %.4g W/(m2 K), heat added %.4g W/m", t.u, t.heat_added);
    }
    return "";
}

// The two ends of a line (or a segment).
void ends_table(std::string& out, const app::EndResult& in, const app::EndResult& outlet, app::KnownEnd known,
                bool stored) {
    auto line = [&](const std::string& l) { out += l + "\n"; };
    const bool inlet_known = known == app::KnownEnd::Inlet;
    constexpr int kWidth = 26;
    line(std::string(30, ' ') + col_text(inlet_known ? "Inlet (known)" : "Inlet (calculated)", kWidth) +
         col_text(inlet_known ? "Outlet (calculated)" : "Outlet (known)", kWidth));
    auto row = [&](const char* name, const char* unit, double a, double b, const char* format) {
        line(f("  %-20s %-7s", name, unit) + col(a, format, kWidth) + col(b, format, kWidth));
    };
    row("Pressure", "bar", in.pressure / kBar, outlet.pressure / kBar, "%.4f");
    row("Temperature", "degC", in.temperature - kZeroCelsius, outlet.temperature - kZeroCelsius, "%.2f");
    row("Vapour fraction", "molar", in.vapour_fraction, outlet.vapour_fraction, "%.4f");
    row("Enthalpy (1)", "kJ/kg", in.enthalpy / 1e3, outlet.enthalpy / 1e3, "%.2f");
    row("Density", "kg/m3", in.density, outlet.density, "%.4g");
    row("Mixture velocity", "m/s", in.velocity, outlet.velocity, "%.3f");
    row("Erosional velocity", "m/s", in.erosional_velocity, outlet.erosional_velocity, "%.3f");
    row("Reynolds number", "-", in.reynolds, outlet.reynolds, "%.4g");
    row("Liquid fraction", "volume", in.liquid_fraction, outlet.liquid_fraction, "%.4f");
    line(f("  %-20s %-7s", "Flow regime", "") + col_text(regime_text(in, stored), kWidth) +
         col_text(regime_text(outlet, stored), kWidth));
    line("  (1) specific enthalpy; zero for each component as an ideal gas at 25 degC");
    line("  The liquid volume fraction is that of the mixture without slip; the holdup is the correlation's.");
    line("");
}

// The parts of the pressure drop, their sum, and the calculated drop beside it.
void pressure_drop_table(std::string& out, const CaseFile& c, const app::PipelineResult& l) {
    auto line = [&](const std::string& s) { out += s + "\n"; };
    line(f("  %-28s %12s %12s", "Pressure drop (loss > 0)", "bar", "kPa"));
    auto dp = [&](const char* name, double v) { line(f("  %-28s %12.5f %12.3f", name, v / kBar, v / 1e3)); };
    dp("Friction", l.dp_friction);
    dp("Elevation", l.dp_elevation);
    dp("Acceleration", l.dp_acceleration);
    dp("Total (sum of the parts)", l.dp_total);
    const DropCheck check = drop_check(c, l);
    dp("Inlet less outlet pressure", check.calculated);
    if (!check.note.empty()) line("  " + check.note);
    line("");
}

// The extremes along the line: the highest velocity against the erosional velocity, the
// highest Mach number, where they are.
void extremes(std::string& out, const app::PipelineResult& l) {
    auto line = [&](const std::string& s) { out += s + "\n"; };
    auto at = [&](const app::LineExtreme& x) {
        return " at " + km_or_m(x.distance) + (l.segments.size() > 1 ? f(" (segment %d)", x.segment) : std::string());
    };
    if (l.max_velocity.segment > 0) line(f("  %-40s %.3f m/s", "Highest mixture velocity", l.max_velocity.value) + at(l.max_velocity));
    if (l.max_erosional_ratio.segment > 0)
        line(f("  %-40s %.0f %%", "Highest velocity / erosional velocity", 100.0 * l.max_erosional_ratio.value) +
             at(l.max_erosional_ratio) + (l.max_erosional_ratio.value > 1.0 ? "  (above the erosional velocity)" : ""));
    if (l.max_mach.segment > 0) line(f("  %-40s %.4f", "Highest Mach number", l.max_mach.value) + at(l.max_mach));
}

// The short profile table of a line or a segment.
void profile_table(std::string& out, const std::vector<app::LinePoint>& profile, double length, bool segments) {
    if (profile.empty()) return;
    auto line = [&](const std::string& l) { out += l + "\n"; };
    const std::vector<size_t> rows = profile_rows(profile);
    const bool km = length >= 1e3;
    line(f("Profile along the %s (%zu of %zu points):", segments ? "line" : "pipe", rows.size(), profile.size()));
    line(f("  %10s %9s %12s %10s %12s %10s %12s", "Distance", "Elevation", "Pressure", "Temperature", "Vapour vol.",
           "Holdup", "Mix. vel."));
    line(f("  %10s %9s %12s %10s %12s %10s %12s", km ? "km" : "m", "m", "bar", "degC", "fraction", "-", "m/s"));
    for (size_t i : rows) {
        const app::LinePoint& p = profile[i];
        line("  " + col(km ? p.distance / 1e3 : p.distance, km ? "%.3f" : "%.1f", 10) + col(p.elevation, "%.1f", 10) +
             col(p.pressure / kBar, "%.4f", 13) + col(p.temperature - kZeroCelsius, "%.2f", 11) +
             col(p.vapour_fraction, "%.4f", 13) + col(p.holdup, "%.4f", 11) + col(p.velocity, "%.3f", 13) +
             (p.choke ? "  choke" : ""));
    }
    line("");
}

// Where a segment choked, or the stream was faster than sound at its known end.
void choke_block(std::string& out, const app::SegmentResult& r, double start) {
    if (!r.choke) return;
    auto line = [&](const std::string& l) { out += l + "\n"; };
    const app::ChokePoint& k = *r.choke;
    if (k.at_known_end) line(f("  The stream is faster than sound at the known end (%.3f m from the inlet):", start + k.position));
    else line(f("  The flow chokes (Mach number 1) %.3f m from the inlet:", start + k.position));
    line(f("  %-28s %12.4f bar", "Pressure", k.pressure / kBar));
    line(f("  %-28s %12.2f degC", "Temperature", k.temperature - kZeroCelsius));
    line(f("  %-28s %12.3f m/s", "Mixture velocity", k.velocity));
    line(f("  %-28s %12.3f m/s", "Sonic velocity", k.sonic_velocity));
    line(f("  %-28s %12.4f", "Mach number", k.mach));
    if (!k.at_known_end && std::isfinite(r.inlet.pressure) && r.known_end == app::KnownEnd::Inlet)
        line(f("  %-28s %12.5f bar", "Pressure drop to the choke", (r.inlet.pressure - k.pressure) / kBar));
    line("");
}

// What happened, in words: a choke that stopped a segment, and every message of the engine.
void what_happened(std::string& out, const app::PipelineResult& l, const ReportOptions& o) {
    auto line = [&](const std::string& s) { out += s + "\n"; };
    const size_t n = l.segments.size();
    std::vector<std::string> said;
    for (size_t i = 0; i < n; ++i) {
        const app::LineSegmentResult& s = l.segments[i];
        if (!s.calculated) continue;
        const std::string on = n > 1 ? f("Segment %zu: ", i + 1) : std::string();
        const app::SegmentResult& r = s.result;
        // A choke that stopped the line is said by its status, not by a message of the engine.
        if (r.ierr == -10 && r.choke && !r.choke->at_known_end) {
            line("What happened: " + on +
                 f("the flow chokes %.1f m from the inlet of the line: the Mach number reaches 1 there at %.4f bar, "
                   "so the line cannot carry %.6g kg/s to its end; a lower flow, a higher inlet pressure or a wider "
                   "pipe downstream of that point does.",
                   s.start + r.choke->position, r.choke->pressure / kBar, r.mass_flow));
            line("");
        }
        for (const std::string& p : plain_messages(r)) said.push_back(on + p);
    }
    if (said.empty()) {
        line("Messages from the engine: none");
    } else {
        line(f("Messages from the engine (%zu):", said.size()));
        for (const std::string& s : said) line("  " + s);
        if (!o.verbose) line("  (--verbose shows the engine's own lines; the JSON file has them under \"messages\")");
    }
    if (!o.verbose) return;
    for (size_t i = 0; i < n; ++i) {
        const app::SegmentResult& r = l.segments[i].result;
        const std::string of = n > 1 ? f(" of segment %zu", i + 1) : std::string();
        if (!r.messages.empty()) {
            line("");
            line(f("The engine's message lines%s (%zu lines):", of.c_str(), r.messages.size()));
            for (const std::string& m : r.messages) line(m);
        }
        if (!r.diagnostics.empty()) {
            line("");
            line(f("Diagnostic output of the engine%s (%zu lines):", of.c_str(), r.diagnostics.size()));
            for (const std::string& m : r.diagnostics) line(m);
        }
    }
}

// The trials of a flow-rate solve.
void flow_solve_block(std::string& out, const CaseFile& c, const Calculation& k) {
    const app::FlowSolveResult& s = *k.solve;
    auto line = [&](const std::string& l) { out += l + "\n"; };
    const double pin = c.segment.known.pressure, pout = *c.outlet_pressure;
    line(f("Flow-rate solve: from %.4f bar at the inlet to %.4f bar at the outlet", pin / kBar, pout / kBar));
    switch (s.outcome) {
        case app::FlowSolveOutcome::Solved:
            line(f("  found %.6g kg/s", s.mass_flow) +
                 (k.standard_volume_flow ? ", " + standard_flow_text(*k.standard_volume_flow, c.flow) + "," : "") +
                 f(" in %zu calculations of the line", s.trials.size()));
            break;
        default: line("  no flow found: " + s.message); break;
    }
    if (!s.trials.empty()) {
        line(f("  %5s %16s %20s  %s", "Trial", "Mass flow kg/s", "Outlet pressure bar", "Line"));
        for (size_t i = 0; i < s.trials.size(); ++i) {
            const app::FlowTrial& t = s.trials[i];
            line(f("  %5zu %16.6g", i + 1, t.mass_flow) + col(t.outlet_pressure / kBar, "%.5f", 21) + "  " + t.status);
        }
    }
    line("");
}

// The table of a line's segments.
void segment_table(std::string& out, const app::PipelineResult& l) {
    auto line = [&](const std::string& s) { out += s + "\n"; };
    line(f("Segments (%zu):", l.segments.size()));
    line(f("  %4s %9s %9s %7s %7s %10s %8s %9s %7s  %s", "No.", "From km", "Length m", "D mm", "Rise m", "P out bar",
           "T out C", "dP bar", "Holdup", "Outlet regime, status"));
    for (size_t i = 0; i < l.segments.size(); ++i) {
        const app::LineSegmentResult& s = l.segments[i];
        const app::SegmentResult& r = s.result;
        const bool done = s.calculated && r.stored;
        std::string status = !s.calculated ? std::string("not reached") : r.status;
        line(f("  %4zu %9.3f %9.1f %7.1f %7.1f", i + 1, s.start / 1e3, s.length, s.diameter * 1e3, s.rise) +
             col(done ? r.outlet.pressure / kBar : NAN, "%.4f", 11) +
             col(done ? r.outlet.temperature - kZeroCelsius : NAN, "%.2f", 9) +
             col(done ? r.dp_total / kBar : NAN, "%.5f", 10) + col(done ? r.holdup : NAN, "%.4f", 8) + "  " +
             (done ? std::string(app::regime_name(r.outlet.regime)) + "; " : std::string()) + status);
    }
    line("");
}

}  // namespace

DropCheck drop_check(const CaseFile& c, const app::PipelineResult& l) {
    DropCheck d;
    d.calculated = l.ok() ? l.inlet.pressure - l.outlet.pressure : NAN;
    const double sum = l.dp_total, off = sum - d.calculated;
    if (!std::isfinite(off) || std::fabs(off) <= std::max(kPartsTolerance * std::fabs(d.calculated), 1.0)) return d;
    d.note = f("The parts add up to %.5f bar, %.2f %% %s than the calculated drop of %.5f bar (the difference of the "
               "end pressures)",
               sum / kBar, 100.0 * std::fabs(off) / std::fabs(d.calculated), off > 0.0 ? "more" : "less",
               d.calculated / kBar);
    // The host ODE solver's parts are sums over its profile points (the state interpolated within
    // its steps), so that a long step leaves a coarse split; the outlet pressure is the solver's.
    std::set<int> points;
    for (const app::SegmentCase& s : app::segment_cases(c.line()))
        if (!s.method.equation && s.method.integrator == app::Integrator::HostOde)
            points.insert(app::profile_points(s.method));
    if (points.empty()) {
        d.note += ".";
        return d;
    }
    const bool one = l.segments.size() == 1;
    d.note += ": the engine sums them over " +
              (points.size() == 1 ? f("the %d profile points of ", *points.begin()) + (one ? "the segment" : "each segment")
                                  : std::string("each segment's profile points")) +
              ", and more profile points (method.profile_points) make the split finer.";
    return d;
}

std::vector<std::string> plain_messages(const app::SegmentResult& r) {
    std::vector<std::string> out;
    for (const app::EngineMessage& m : r.reports) out.push_back(sentence(m, r));
    return out;
}

std::string text_report(std::string_view path, const CaseFile& c, const Calculation& k, const ReportOptions& o) {
    const app::SegmentCase& s = c.segment;
    const app::PipelineResult& l = k.line;
    const bool single = c.layout == Layout::Pipe && l.segments.size() == 1;
    const app::SegmentResult& r = l.segments.front().result;   // the segment of a [pipe]
    std::string out;
    auto line = [&](const std::string& x) { out += x + "\n"; };

    line("pipeseg " + std::string(kVersion) + ": " + shown(path));
    if (!c.title.empty()) line(shown(c.title));
    line("");

    // Status first: it is what the reader needs before any number.
    line("Status      " + (k.solve && k.solve->outcome != app::FlowSolveOutcome::Solved
                               ? "no flow found: " + k.solve->message
                               : l.status));
    if (single) {
        // The status cell of the diagnostic record, when it holds something ISTAT does not say.
        // The block status is put in words only when it says more than the error code.
        const bool cell = r.status_cell != r.istat && r.status_cell != kNothingToReport;
        const bool repeats =
            (r.ierr > 0 && r.istat == -r.ierr) || (r.ierr < 0 && r.ierr != -9998 && r.istat == r.ierr - 100);
        line(f("            (error code %lld, block status %lld", static_cast<long long>(r.ierr),
               static_cast<long long>(r.istat)) +
             (repeats ? "" : ": " + app::status_text(r.istat, r.ierr)) +
             (cell ? f("; status cell %lld", static_cast<long long>(r.status_cell)) : "") + ")");
    }
    line("");

    // The case in brief.
    std::string fluid = "Fluid       ";
    for (size_t i = 0; i < s.fluid.components.size(); ++i) {
        const std::string item = shown(s.fluid.components[i]) + f(" %.4f", s.fluid.mole_fractions[i]);
        if (i > 0 && fluid.size() + item.size() > 96) {
            line(fluid + ",");
            fluid = "            " + item;
        } else {
            fluid += (i ? ", " : "") + item;
        }
    }
    line(fluid);
    line("            " + phases_text(s.fluid.phases) + ", " + flow_text(c, k));
    if (single) {
        const app::PipeGeometry& p = s.pipe;
        line(f("Pipe        inside diameter %.1f mm (%.2f in), length ", p.diameter * 1e3, p.diameter / kInch) +
             km_or_m(p.length));
        if (p.inner_pipe_diameter)
            line(f("            annulus around an inner pipe of %.1f mm outside diameter", *p.inner_pipe_diameter * 1e3));
        line(f("            inclination %.3f deg (rise %.1f m)", p.inclination * 180.0 / std::numbers::pi,
               p.length * std::sin(p.inclination)));
        const bool hazen_williams = s.method.equation == static_cast<int>(pip::SegmentMethodKey::HazenWilliams);
        line("            roughness " + (p.roughness ? f("%.4g mm", *p.roughness * 1e3) : std::string("default")) +
             (hazen_williams ? ", Hazen-Williams coefficient C " : ", efficiency ") +
             (p.efficiency ? f(hazen_williams ? "%.4g" : "%.3f", *p.efficiency) : std::string("default")));
    } else {
        double dmin = INFINITY, dmax = 0.0, rise = 0.0, zmin = c.inlet_elevation, zmax = c.inlet_elevation;
        for (const app::LineSegmentResult& x : l.segments) {
            dmin = std::fmin(dmin, x.diameter);
            dmax = std::fmax(dmax, x.diameter);
            rise += x.rise;
            zmin = std::fmin(zmin, x.start_elevation + x.rise);
            zmax = std::fmax(zmax, x.start_elevation + x.rise);
        }
        line(f("Line        %zu segments, length ", l.segments.size()) + km_or_m(l.length()) +
             (dmin == dmax ? f(", inside diameter %.1f mm", dmin * 1e3)
                           : f(", inside diameters %.1f to %.1f mm", dmin * 1e3, dmax * 1e3)));
        line(f("            outlet %.1f m above the inlet; heights %.1f to %.1f m", rise, zmin, zmax) +
             (c.layout == Layout::Profile
                  ? f(" (an elevation profile of %zu points, segments of at most ", c.profile.size()) +
                        km_or_m(c.max_segment_length) + ")"
                  : std::string()));
    }
    if (!s.fittings.empty()) {
        const std::string list = fittings_text(s.fittings);
        std::string row = "Fittings    ";
        size_t at = 0;
        while (at < list.size()) {  // wrapped at the item boundaries near 96 columns
            size_t end = list.size();
            if (row.size() + (end - at) > 96) {
                const size_t cut = list.rfind(", ", at + 96 - row.size());
                if (cut != std::string::npos && cut > at) end = cut + 1;
            }
            line(row + list.substr(at, end - at));
            row = "            ";
            at = end;
            while (at < list.size() && list[at] == ' ') ++at;
        }
        if (s.fittings.connection != 0) line(f("            connection %d", s.fittings.connection));
        line("            equivalent length " +
             (r.equivalent_length ? f("%.4g m", *r.equivalent_length) : std::string("n/a")) +
             " (the straight pipe of the same resistance, integrated)");
    }
    if (c.relief) {
        const app::ReliefLineCase& q = *c.relief;
        const bool inlet = q.line == app::ReliefLineKind::Inlet;
        line(std::string("Relief      ") + (inlet ? "inlet line" : "discharge line") +
             f(": set pressure %.4f bar (%.4f bar above the atmosphere)", q.set_pressure / kBar,
               (q.set_pressure - app::kAtmosphere) / kBar));
        line(f("            relieving %.4f bar, ", q.relieving_pressure / kBar) + celsius(q.relieving_temperature) +
             f(", %.4g kg/s", q.relief_rate) + (inlet ? "" : f("; back pressure %.4f bar", q.back_pressure / kBar)));
    }
    line("Thermal     " + thermal_text(s.thermal));
    const std::string correlations = method_text("holdup", s.method.holdup_key, 1, app::holdup_methods()) + "; " +
                                     method_text("pressure drop", s.method.pressure_drop_key, 1,
                                                 app::pressure_drop_methods());
    if (const app::MethodKey* e = s.method.equation ? pip::method_info(app::segment_methods(), *s.method.equation)
                                                    : nullptr) {
        const std::string name = std::string(e->name) + f(" (key %lld): ", static_cast<long long>(e->key)) +
                                 std::string(e->description);
        if (e->key == static_cast<int64_t>(pip::SegmentMethodKey::ConstantGradient)) {
            line("Method      " + name);
            line("            " + correlations +
                 (s.method.estimate_tolerance ? f("; tolerance %.4g", *s.method.estimate_tolerance) : ""));
        } else {
            line("Method      closed-form equation " + name);
        }
    } else {
        line(std::string("Method      ") +
             (s.method.integrator == app::Integrator::Hamming ? "Hamming integrator" : "host ODE solver") + "; " +
             correlations);
    }
    const std::vector<std::string> props = line_properties_lines(s.properties, l);
    for (size_t i = 0; i < props.size(); ++i) line((i == 0 ? "Properties  " : "            ") + props[i]);
    if (c.atmospheric_pressure)
        line(f("Units       gauge pressures above an atmosphere of %.3f kPa", *c.atmospheric_pressure / 1e3));
    line("");

    if (k.solve) flow_solve_block(out, c, k);

    // Both ends of the line.
    const bool stored = l.ok();
    ends_table(out, l.inlet, l.outlet, l.known_end, single ? r.stored : stored);

    if (single ? r.stored : stored) {
        pressure_drop_table(out, c, l);
        if (single && std::isfinite(r.holdup)) line(f("  %-40s %.4f", "Liquid holdup at the calculated end", r.holdup));
        if (l.liquid_volume) line(f("  %-40s %.4g m3", single ? "Liquid volume in the segment" : "Liquid volume in the line",
                                    *l.liquid_volume));
        line(f("  %-40s %.4g kW", "Heat taken up by the fluid (< 0: lost)", l.heat_duty / 1e3));
        extremes(out, l);
    } else {
        line("  No results: " + l.status + ".");
    }
    line("");
    if (k.relief && r.stored) {
        const bool inlet = c.relief->line == app::ReliefLineKind::Inlet;
        line(f("  %-40s %.5f bar = %.2f %% of the set pressure", inlet ? "Inlet pressure loss" : "Built-up back pressure",
               k.relief->pressure_change / kBar, k.relief->percent_of_set));
        if (!inlet) line(f("  %-40s %.4f bar", "Pressure at the valve outlet", r.inlet.pressure / kBar));
        line(f("  %-40s %.3f", "Mach number at the outlet", k.relief->outlet_mach) +
             f("  (sonic velocity %.1f m/s)", k.relief->outlet_sonic_velocity));
        line("");
    }
    for (const app::LineSegmentResult& x : l.segments) {
        if (!x.calculated) continue;
        choke_block(out, x.result, x.start);
        // Where the integration stopped, when that is not the choke itself: the position the
        // engine's messages give as the current length (in ft).
        if (x.result.stopped_at && x.result.ierr != -10)
            line(f("  The integration stopped %.3f m (%.2f ft) from the inlet.", x.start + *x.result.stopped_at,
                   *x.result.stopped_at / 0.3048)),
                line("");
    }
    if (!single) segment_table(out, l);
    profile_table(out, l.profile, single ? s.pipe.length : l.length(), !single);
    what_happened(out, l, o);
    return out;
}

std::string profile_csv(const Calculation& k) {
    const std::span<const app::ProfileColumnInfo> columns = app::profile_columns();
    std::string out;
    for (size_t c = 0; c < columns.size(); ++c)
        out += (c ? "," : "") + std::string(columns[c].name) + " [" + std::string(columns[c].unit) + "]";
    out += ",flow regime,segment,point\n";   // "choke" marks the choke row
    for (const app::LinePoint& row : k.line.profile) {
        for (size_t c = 0; c < columns.size(); ++c) out += (c ? "," : "") + csv_number(row.*columns[c].member);
        out += "," + (std::isfinite(row.regime) ? std::string(app::regime_name(static_cast<int>(row.regime))) : "");
        out += "," + std::to_string(row.segment);
        out += row.choke ? ",choke\n" : ",\n";
    }
    return out;
}

}  // namespace pipeseg::cli
