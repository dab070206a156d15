// The results as JSON.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "cli/report.h"
#include "cli/version.h"

namespace pipeseg::cli {

namespace app = refhost::app;

namespace {

void optional(JsonSink& j, std::string_view key, const std::optional<double>& v) {
    j.key(key);
    if (v) j.value(*v);
    else j.null();
}

void end_object(JsonSink& j, const app::EndResult& e, bool stored) {
    j.begin_object();
    j.key("pressure").value(e.pressure);
    j.key("temperature").value(e.temperature);
    j.key("enthalpy").value(e.enthalpy);
    j.key("vapour_molar_fraction").value(e.vapour_fraction);
    j.key("density").value(e.density);
    j.key("velocity").value(e.velocity);
    j.key("erosional_velocity").value(e.erosional_velocity);
    j.key("reynolds").value(e.reynolds);
    j.key("liquid_volume_fraction").value(e.liquid_fraction);
    j.key("vapour_volume_fraction").value(e.gas_fraction);
    j.key("regime");
    if (stored) {
        j.begin_object();
        j.key("code").value(e.regime);
        j.key("name").value(app::regime_name(e.regime));
        j.end_object();
    } else {
        j.null();
    }
    j.end_object();
}

// The parts of a pressure drop, their sum (total) and the calculated drop, the difference of the
// end pressures.
void drops(JsonSink& j, double friction, double elevation, double acceleration, double total, double calculated) {
    j.key("pressure_drop").begin_object();
    j.key("friction").value(friction);
    j.key("elevation").value(elevation);
    j.key("acceleration").value(acceleration);
    j.key("total").value(total);
    j.key("calculated").value(calculated);
    j.end_object();
}

const char* mode_name(app::ThermalMode m) {
    switch (m) {
        case app::ThermalMode::Isothermal: return "isothermal";
        case app::ThermalMode::EndTemperature: return "end-temperature";
        case app::ThermalMode::EnergyBalance: return "energy-balance";
    }
    return "";
}

const char* phases_name(app::PhaseModel p) {
    switch (p) {
        case app::PhaseModel::VapourLiquid: return "vapour-liquid";
        case app::PhaseModel::Vapour: return "vapour";
        case app::PhaseModel::Liquid: return "liquid";
        case app::PhaseModel::ThreePhase: return "three-phase";
        case app::PhaseModel::FreeWater: return "free-water";
    }
    return "";
}

const char* severity_name(int cls) {
    switch (cls) {
        case -1: return "not-supplied";
        case 0: return "not-implemented";
        case 1: return "severe";
        case 2: return "error";
        case 3: return "warning";
        default: return "other";
    }
}

void thermal_object(JsonSink& j, const app::ThermalSpec& t) {
    j.begin_object();
    j.key("mode").value(mode_name(t.mode));
    const bool energy = t.mode == app::ThermalMode::EnergyBalance;
    j.key("end_temperature");
    if (t.mode == app::ThermalMode::EndTemperature) j.value(t.end_temperature);
    else j.null();
    for (const auto& [key, v] : {std::pair{"ambient_inlet", t.ambient_inlet}, std::pair{"ambient_outlet", t.ambient_outlet},
                                 std::pair{"u", t.u}, std::pair{"heat_added", t.heat_added}}) {
        j.key(key);
        if (energy) j.value(v);
        else j.null();
    }
    j.end_object();
}

void method_key_object(JsonSink& j, std::string_view key, const std::optional<int>& k, std::span<const app::MethodKey> table) {
    j.key(key).begin_object();
    const int code = k.value_or(1);
    j.key("key").value(code);
    std::string name;
    for (const app::MethodKey& m : table)
        if (m.key == code) name = m.name.empty() ? std::string(m.description) : std::string(m.name);
    j.key("name").value(name);
    j.key("default").value(!k.has_value());
    j.end_object();
}

void method_object(JsonSink& j, const app::MethodOptions& m) {
    j.begin_object();
    j.key("integrator").value(m.integrator == app::Integrator::Hamming ? "hamming" : "host-ode");
    method_key_object(j, "holdup", m.holdup_key, app::holdup_methods());
    method_key_object(j, "pressure_drop", m.pressure_drop_key, app::pressure_drop_methods());
    j.key("profile_points").value(app::profile_points(m));
    optional(j, "initial_step", m.initial_step);
    optional(j, "ode_tolerance", m.ode_tolerance);
    optional(j, "ode_step_factor", m.ode_step_factor);
    j.key("flash_tolerance").value(m.flash_tolerance);
    j.key("flash_iterations").value(m.flash_iterations);
    optional(j, "erosional_constant", m.erosional_constant);
    j.key("continue_past_choke").value(m.continue_past_choke);
    j.key("report_warnings").value(m.report_warnings);
    j.key("message_level").value(m.message_level);
    // The closed-form equation or the constant-gradient estimate that ran instead of the
    // integration (null: integrated), and the estimates' tolerance.
    const app::MethodKey* equation = m.equation ? pip::method_info(app::segment_methods(), *m.equation) : nullptr;
    j.key("equation");
    if (equation) j.value(equation->name);
    else j.null();
    optional(j, "estimate_tolerance", m.estimate_tolerance);
    j.end_object();
}

void pipe_object(JsonSink& j, const app::PipeGeometry& p) {
    j.begin_object();
    j.key("length").value(p.length);
    j.key("diameter").value(p.diameter);
    optional(j, "inner_pipe_diameter", p.inner_pipe_diameter);
    j.key("inclination").value(p.inclination);
    j.key("rise").value(p.length * std::sin(p.inclination));
    optional(j, "roughness", p.roughness);
    optional(j, "efficiency", p.efficiency);
    j.end_object();
}

// The case as the program read it, SI.
void case_object(JsonSink& j, std::string_view path, const CaseFile& c) {
    const app::SegmentCase& s = c.segment;
    j.key("case").begin_object();
    j.key("file").value(path);
    j.key("title").value(c.title);
    j.key("kind").value(c.relief ? "relief-line" : "segment");
    j.key("plain_numbers").value(c.si_numbers ? "SI" : "refused");
    optional(j, "atmospheric_pressure", c.atmospheric_pressure);
    j.key("fluid").begin_object();
    j.key("components").begin_array();
    for (const std::string& n : s.fluid.components) j.value(n);
    j.end_array();
    j.key("mole_fractions").begin_array();
    for (double z : s.fluid.mole_fractions) j.value(z);
    j.end_array();
    j.key("phases").value(phases_name(s.fluid.phases));
    j.key("interaction").begin_array();
    for (const app::InteractionParameter& ip : s.fluid.interactions) {
        j.begin_object();
        j.key("pair").begin_array();
        j.value(ip.a);
        j.value(ip.b);
        j.end_array();
        j.key("kij").value(ip.kij);
        j.end_object();
    }
    j.end_array();
    j.end_object();

    j.key("known").begin_object();
    j.key("end").value(s.known.end == app::KnownEnd::Inlet ? "inlet" : "outlet");
    j.key("pressure").value(s.known.pressure);
    j.key("temperature").value(s.known.temperature);
    j.key("flow").begin_object();
    const FlowInput& f = c.flow;
    const char* given = f.form == FlowForm::Mass             ? "mass_flow"
                        : f.form == FlowForm::Molar          ? "molar_flow"
                        : f.form == FlowForm::Volume         ? "volume_flow"
                        : f.form == FlowForm::StandardVolume ? "standard_volume_flow"
                                                             : "solved";
    j.key("given").value(given);
    j.key("as_written").value(f.shown);
    j.key("value").value(f.form == FlowForm::Solved ? std::numeric_limits<double>::quiet_NaN() : s.known.flow);
    j.key("unit").value(s.known.basis == app::FlowBasis::Mass ? "kg/s" : "kmol/s");
    j.key("volume_flow");
    if (f.form == FlowForm::Volume || f.form == FlowForm::StandardVolume) j.value(f.volume_flow);
    else j.null();
    j.key("reference_temperature");
    if (f.form == FlowForm::StandardVolume) j.value(f.reference_temperature);
    else j.null();
    j.key("reference_pressure");
    if (f.form == FlowForm::StandardVolume) j.value(f.reference_pressure);
    else j.null();
    j.end_object();
    optional(j, "outlet_pressure", c.outlet_pressure);
    j.end_object();

    j.key("layout").value(c.layout == Layout::Pipe ? "pipe" : c.layout == Layout::Segments ? "segments" : "profile");
    j.key("profile");
    if (c.layout == Layout::Profile) {
        j.begin_object();
        j.key("points").begin_array();
        for (const app::ElevationPoint& p : c.profile) {
            j.begin_array();
            j.value(p.distance);
            j.value(p.height);
            j.end_array();
        }
        j.end_array();
        j.key("max_segment_length").value(c.max_segment_length);
        j.end_object();
    } else {
        j.null();
    }
    j.key("inlet_elevation").value(c.inlet_elevation);
    j.key("segments").begin_array();
    const app::PipelineCase line = c.line();
    const std::vector<app::SegmentCase> cases = app::segment_cases(line);
    for (size_t i = 0; i < cases.size(); ++i) {
        const app::SegmentCase& sc = cases[i];
        j.begin_object();
        j.key("pipe");
        pipe_object(j, sc.pipe);
        j.key("thermal");
        thermal_object(j, sc.thermal);
        j.key("own_thermal").value(line.segments[i].thermal.has_value());
        j.key("own_method").value(line.segments[i].method.has_value());
        j.key("method");
        method_object(j, sc.method);
        j.end_object();
    }
    j.end_array();
    j.key("thermal");
    thermal_object(j, s.thermal);
    j.key("method");
    method_object(j, s.method);
    j.end_object();
}

void choke_object(JsonSink& j, const std::optional<app::ChokePoint>& choke, double start, double inlet_pressure) {
    j.key("choke");
    if (!choke) {
        j.null();
        return;
    }
    const app::ChokePoint& k = *choke;
    j.begin_object();
    j.key("position").value(k.position);
    j.key("distance").value(start + k.position);
    j.key("at_known_end").value(k.at_known_end);
    j.key("mach").value(k.mach);
    j.key("pressure").value(k.pressure);
    j.key("temperature").value(k.temperature);
    j.key("enthalpy").value(k.enthalpy);
    j.key("density").value(k.density);
    j.key("velocity").value(k.velocity);
    j.key("sonic_velocity").value(k.sonic_velocity);
    j.key("erosional_velocity").value(k.erosional_velocity);
    j.key("reynolds").value(k.reynolds);
    j.key("liquid_volume_fraction").value(k.liquid_fraction);
    j.key("vapour_volume_fraction").value(k.gas_fraction);
    drops(j, k.dp_friction, k.dp_elevation, k.dp_acceleration, k.dp_total,
          std::isfinite(k.dp_total) ? inlet_pressure - k.pressure : std::numeric_limits<double>::quiet_NaN());
    j.end_object();
}

// The property model asked for and the one that ran, with the tables' grid.
void properties_object(JsonSink& j, const app::PropertyOptions& asked, const app::PropertyOutcome& po) {
    auto model_name = [](bool tables) { return tables ? "tables" : "rigorous"; };
    j.key("properties").begin_object();
    j.key("asked").value(model_name(asked.model == app::PropertyModel::Tables));
    j.key("model").value(model_name(po.tables));
    j.key("reloaded").value(po.reloaded);
    j.key("single_component").value(po.single_component);
    j.key("pressures").begin_array();
    for (double p : po.grid.pressures) j.value(p);
    j.end_array();
    j.key("temperatures").begin_array();
    for (double t : po.grid.temperatures) j.value(t);
    j.end_array();
    j.key("saved_table").value(po.saved_table);
    j.key("abandoned");
    if (po.abandoned.empty()) j.null();
    else j.value(po.abandoned);
    j.end_object();
}

void extreme_object(JsonSink& j, std::string_view key, const app::LineExtreme& x) {
    j.key(key);
    if (x.segment == 0) {
        j.null();
        return;
    }
    j.begin_object();
    j.key("value").value(x.value);
    j.key("distance").value(x.distance);
    j.key("segment").value(x.segment);
    j.end_object();
}

}  // namespace

void write_json_report(JsonSink& j, std::string_view path, const CaseFile& c, const Calculation& k) {
    const app::PipelineResult& l = k.line;
    const bool solved = !k.solve || k.solve->outcome == app::FlowSolveOutcome::Solved;
    j.begin_object();
    j.key("schema_version").value(kJsonSchemaVersion);
    j.key("program").begin_object();
    j.key("name").value("pipeseg");
    j.key("version").value(kVersion);
    j.end_object();
    case_object(j, path, c);

    j.key("units").begin_object();
    for (const auto& [q, u] : {std::pair{"pressure", "Pa"}, std::pair{"temperature", "K"}, std::pair{"enthalpy", "J/kg"},
                               std::pair{"density", "kg/m3"}, std::pair{"velocity", "m/s"},
                               std::pair{"mass_flow", "kg/s"}, std::pair{"length", "m"},
                               std::pair{"angle", "rad"}, std::pair{"liquid_volume", "m3"},
                               std::pair{"heat_duty", "W"}, std::pair{"heat_transfer", "W/(m2 K)"},
                               std::pair{"heat_added", "W/m"}, std::pair{"volume_flow", "m3/s"}})
        j.key(q).value(u);
    j.end_object();

    j.key("status").begin_object();
    j.key("ok").value(l.ok() && solved);
    j.key("text").value(solved ? l.status : "no flow found: " + k.solve->message);
    j.key("failed_segment");
    if (l.failed) j.value(l.failed);
    else j.null();
    j.end_object();

    j.key("flow_solve");
    if (k.solve) {
        const app::FlowSolveResult& s = *k.solve;
        j.begin_object();
        const char* outcome = s.outcome == app::FlowSolveOutcome::Solved         ? "solved"
                              : s.outcome == app::FlowSolveOutcome::NoFlow       ? "no-flow"
                              : s.outcome == app::FlowSolveOutcome::ChokesBefore ? "chokes-before"
                                                                                 : "not-converged";
        j.key("outcome").value(outcome);
        j.key("message").value(s.message);
        j.key("mass_flow").value(s.mass_flow);
        j.key("inlet_pressure").value(c.segment.known.pressure);
        j.key("outlet_pressure").value(*c.outlet_pressure);
        // The flow found as a standard volume flow and its reference conditions (null when not
        // reported: the fluid is no gas at the inlet and the case states no reference conditions).
        j.key("standard_volume_flow");
        if (k.standard_volume_flow) j.value(*k.standard_volume_flow);
        else j.null();
        for (const auto& [key, v] : {std::pair{"reference_temperature", c.flow.reference_temperature},
                                     std::pair{"reference_pressure", c.flow.reference_pressure}}) {
            j.key(key);
            if (k.standard_volume_flow) j.value(v);
            else j.null();
        }
        j.key("calculations").value(static_cast<int64_t>(s.trials.size()));
        j.key("trials").begin_array();
        for (const app::FlowTrial& t : s.trials) {
            j.begin_object();
            j.key("mass_flow").value(t.mass_flow);
            j.key("outlet_pressure").value(t.outlet_pressure);
            j.key("status").value(t.status);
            j.end_object();
        }
        j.end_array();
        j.end_object();
    } else {
        j.null();
    }

    j.key("known_end").value(l.known_end == app::KnownEnd::Inlet ? "inlet" : "outlet");
    j.key("mass_flow").value(l.mass_flow);
    j.key("length").value(l.length());
    j.key("inlet");
    end_object(j, l.inlet, l.ok() || (l.segments.front().calculated && l.segments.front().result.stored));
    j.key("outlet");
    end_object(j, l.outlet, l.ok() || (l.segments.back().calculated && l.segments.back().result.stored));

    j.key("totals").begin_object();
    const DropCheck check = drop_check(c, l);
    drops(j, l.dp_friction, l.dp_elevation, l.dp_acceleration, l.dp_total, check.calculated);
    j.key("parts_note");
    if (check.note.empty()) j.null();
    else j.value(check.note);
    j.key("heat_duty").value(l.heat_duty);
    optional(j, "liquid_volume", l.liquid_volume);
    extreme_object(j, "max_velocity", l.max_velocity);
    extreme_object(j, "max_erosional_ratio", l.max_erosional_ratio);
    extreme_object(j, "max_mach", l.max_mach);
    j.end_object();

    j.key("relief");
    if (k.relief && c.relief) {
        j.begin_object();
        j.key("line").value(c.relief->line == app::ReliefLineKind::Inlet ? "inlet" : "discharge");
        j.key("set_pressure").value(c.relief->set_pressure);
        j.key(c.relief->line == app::ReliefLineKind::Inlet ? "inlet_pressure_loss" : "built_up_back_pressure")
            .value(k.relief->pressure_change);
        j.key("percent_of_set_pressure").value(k.relief->percent_of_set);
        j.key("outlet_sonic_velocity").value(k.relief->outlet_sonic_velocity);
        j.key("outlet_mach").value(k.relief->outlet_mach);
        j.end_object();
    } else {
        j.null();
    }

    // Every segment in the direction of flow.
    j.key("segments").begin_array();
    for (size_t i = 0; i < l.segments.size(); ++i) {
        const app::LineSegmentResult& s = l.segments[i];
        const app::SegmentResult& r = s.result;
        j.begin_object();
        j.key("number").value(static_cast<int64_t>(i + 1));
        j.key("start").value(s.start);
        j.key("length").value(s.length);
        j.key("rise").value(s.rise);
        j.key("start_elevation").value(s.start_elevation);
        j.key("diameter").value(s.diameter);
        j.key("calculated").value(s.calculated);
        j.key("ok").value(s.calculated && r.ok());
        j.key("status").value(s.calculated ? r.status : std::string("not reached"));
        j.key("results_stored").value(s.calculated && r.stored);
        j.key("inlet");
        end_object(j, s.calculated ? r.inlet : l.inlet, s.calculated && r.stored);
        j.key("outlet");
        end_object(j, s.calculated ? r.outlet : l.outlet, s.calculated && r.stored);
        const bool stored = s.calculated && r.stored;
        drops(j, r.dp_friction, r.dp_elevation, r.dp_acceleration, r.dp_total,
              stored ? r.inlet.pressure - r.outlet.pressure : std::numeric_limits<double>::quiet_NaN());
        j.key("holdup").value(r.holdup);
        optional(j, "liquid_volume", r.liquid_volume);
        j.key("heat_duty").value(s.heat_duty);
        optional(j, "equivalent_length", r.equivalent_length);
        optional(j, "stopped_at", r.stopped_at);
        choke_object(j, r.choke, s.start, r.inlet.pressure);
        j.key("profile_truncated").value(r.profile_truncated);
        properties_object(j, c.segment.properties, r.properties);
        j.end_object();
    }
    j.end_array();

    // The profile along the line, inlet to outlet: one object per point, the units under
    // "units" of the profile.
    j.key("profile").begin_object();
    j.key("units").begin_object();
    for (const app::ProfileColumnInfo& col : app::profile_columns()) j.key(col.key).value(col.unit);
    j.end_object();
    j.key("points").begin_array();
    for (const app::LinePoint& row : l.profile) {
        j.begin_object();
        for (const app::ProfileColumnInfo& col : app::profile_columns()) j.key(col.key).value(row.*col.member);
        j.key("regime_name");
        if (std::isfinite(row.regime)) j.value(app::regime_name(static_cast<int>(row.regime)));
        else j.null();
        j.key("segment").value(row.segment);
        j.key("choke").value(row.choke);
        j.end_object();
    }
    j.end_array();
    j.end_object();

    // The engine's messages as it wrote them, with a plain sentence each.
    j.key("messages").begin_array();
    for (size_t i = 0; i < l.segments.size(); ++i) {
        const app::SegmentResult& r = l.segments[i].result;
        const std::vector<std::string> plain = plain_messages(r);
        for (size_t m = 0; m < r.reports.size(); ++m) {
            const app::EngineMessage& e = r.reports[m];
            j.begin_object();
            j.key("segment").value(static_cast<int64_t>(i + 1));
            j.key("routine").value(e.routine);
            j.key("severity").value(severity_name(e.severity));
            j.key("class").value(e.severity);
            j.key("number").value(e.number);
            std::string text;
            for (const std::string& line : e.lines) text += (text.empty() ? "" : "\n") + line;
            j.key("text").value(text);
            j.key("plain").value(plain[m]);
            j.end_object();
        }
    }
    j.end_array();

    // The engine's status words and diagnostic output, segment by segment.
    j.key("diagnostics").begin_object();
    j.key("segments").begin_array();
    for (size_t i = 0; i < l.segments.size(); ++i) {
        const app::SegmentResult& r = l.segments[i].result;
        j.begin_object();
        j.key("number").value(static_cast<int64_t>(i + 1));
        j.key("ierr").value(r.ierr);
        j.key("istat").value(r.istat);
        j.key("istat_text").value(app::status_text(r.istat, r.ierr));
        j.key("status_cell").value(r.status_cell);
        j.key("result_words").begin_array();
        for (double w : r.result_words) j.value(w);
        j.end_array();
        j.key("lines").begin_array();
        for (const std::string& m : r.diagnostics) j.value(m);
        j.end_array();
        j.end_object();
    }
    j.end_array();
    j.end_object();
    j.end_object();
}

std::string json_report(std::string_view path, const CaseFile& c, const Calculation& k) {
    Json j;
    write_json_report(j, path, c, k);
    std::string s = j.take();
    s += '\n';
    return s;
}

}  // namespace pipeseg::cli
