// Case files of the pipeseg program: a pipe segment, or a line of segments, described in TOML.
//
// The schema (every key is documented in `pipeseg run --help`, and examples/ holds commented
// cases):
//
//   title = "..."                                  optional
//   kind = "segment" | "relief-line"               optional, "segment" by default
//   units = "SI"                                   optional: plain numbers are SI
//   atmospheric_pressure = "1.01325 bar"           optional: needed for gauge pressures
//   [fluid]    components, mole_fractions, phases, interaction
//   [known]    end, pressure, temperature, mass_flow | molar_flow | volume_flow |
//              standard_volume_flow (standard_temperature, standard_pressure) | outlet_pressure
//                                                                        (segment)
//   [relief]   line, set_pressure, relieving_pressure, relieving_temperature, relief_rate,
//              back_pressure                                             (relief-line)
//   one of
//   [pipe]       diameter, inner_pipe_diameter, length, inclination | rise | grade, roughness,
//                efficiency, connection
//   [[segment]]  the same keys (but connection) for each segment in the direction of flow, and
//                optionally [segment.thermal] and [segment.method] of its own
//   [profile]    points (distance along the pipe and height), diameter | diameters,
//                inner_pipe_diameter, roughness, efficiency, max_segment_length
//   [[fittings]]  type, count, rounding, k, diameter, angle, thickness, cv, area, length
//                (with [pipe])
//   [thermal]  mode, end_temperature, ambient | ambient_inlet + ambient_outlet, u, heat_added
//   [method]   integrator, holdup, pressure_drop, initial_step, ode_tolerance, ode_step_factor,
//              flash_tolerance, flash_iterations, erosional_constant, report_warnings,
//              message_level, profile_points, continue_past_choke, equation,
//              estimate_tolerance
//   [properties] model, pressures, temperatures
//
// Quantities are strings with a unit ("80 bar"); plain numbers only where the case says
// units = "SI". Every key is checked: unknown keys, wrong types, missing keys, values out of
// range and keys that do not belong to the chosen thermal mode are refused with the key (a
// segment's keys as "segment[3].length", counted from 1) and the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/units.h"
#include "refhost/app/pipeline.h"
#include "refhost/app/relief.h"
#include "refhost/app/segment.h"

namespace pipeseg::cli {

// How the case describes its geometry.
enum class Layout {
    Pipe,       // [pipe]: one segment
    Segments,   // [[segment]]
    Profile,    // [profile]: an elevation profile cut into segments
};

// How the case gives the flow (the known end's state carries it to the engine in kg/s or
// kmol/s in any case).
enum class FlowForm {
    Mass,             // mass_flow
    Molar,            // molar_flow
    Volume,           // volume_flow, at the known end's state
    StandardVolume,   // standard_volume_flow of gas, at reference conditions
    Solved,           // none: outlet_pressure, the program finds the flow
};

// Reference conditions of standard cubic metres: 15 degC and 101.325 kPa.
inline constexpr double kStandardTemperature = 288.15;   // K
inline constexpr double kStandardPressure = 101325.0;    // Pa

struct FlowInput {
    FlowForm form = FlowForm::Mass;
    std::string shown;                     // as written ("13 MSm3/d"); empty when solved
    double volume_flow = 0.0;              // m3/s (actual or standard)
    // K and Pa: of a standard volume flow; of a flow-rate solve, those of the standard volume
    // flow it reports the flow found as (kStandardTemperature and kStandardPressure unless
    // the case states them)
    double reference_temperature = 0.0;
    double reference_pressure = 0.0;
    bool reference_stated = false;         // a flow-rate solve: standard_temperature or standard_pressure given
    double density = 0.0;                  // kg/m3 (volume) or kmol/m3 (standard) the flow was converted with
};

// The case's whole fluid as a gas (one phase, the vapour root) at temperature t and pressure p:
// the state of its standard volume.
refhost::app::Result<refhost::app::Stream> gas_at_reference(const refhost::app::SegmentCase& c, double t, double p);

struct CaseFile {
    std::string title;                     // empty when the file has none
    // The line's fluid, known end, thermal specification and method, SI; for a [pipe] case also
    // its pipe, for the others the first segment's.
    refhost::app::SegmentCase segment;
    // kind = "relief-line": the relief data; its segment is the one above, whose known end
    // run_relief_line sets.
    std::optional<refhost::app::ReliefLineCase> relief;
    Layout layout = Layout::Pipe;
    // The line in the direction of flow: one segment for [pipe], each [[segment]], or the
    // segments the profile was cut into.
    std::vector<refhost::app::LineSegment> segments;
    std::vector<refhost::app::ElevationPoint> profile;   // [profile] only
    double max_segment_length = refhost::app::kDefaultMaxSegmentLength;
    double inlet_elevation = 0.0;          // m
    // A flow-rate solve: the outlet pressure that, with the known inlet state, sets the flow.
    std::optional<double> outlet_pressure;
    FlowInput flow;
    bool si_numbers = false;               // units = "SI"
    std::optional<double> atmospheric_pressure;   // Pa, as stated

    // The line as the pipeline layer calculates it.
    refhost::app::PipelineCase line() const;
};

// What is wrong with a case file: the key (dotted, "pipe.length"; empty when the fault is not
// one key's) and the reason.
struct CaseError {
    std::string key;
    std::string message;
};

struct CaseParse {
    std::optional<CaseFile> value;
    CaseError error;
    explicit operator bool() const { return value.has_value(); }
};

// Reads and checks a case file. Flows given as volumes are converted to mass and molar flows
// with the reference host's thermodynamics.
CaseParse load_case(const std::string& path, const Units& units);
// The same from the text of a case file (source is the name used in TOML syntax errors).
CaseParse parse_case(std::string_view text, std::string_view source, const Units& units);

// Every key a case file may hold, dotted ("title", "pipe.length", "segment.length", ...).
std::vector<std::string> case_file_keys();

// The one-line error: "pipeseg: CASE.toml: key 'pipe.length': must be positive (got -3 m)".
std::string format_error(std::string_view path, const CaseError& e);

}  // namespace pipeseg::cli
