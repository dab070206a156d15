// pipeseg: the typed C++ entry of libpipeseg.
//
// One call runs a pipe segment, or a pipeline of segments one after another, from SI inputs on
// the reference host linked into the library, and returns both ends, the parts of the pressure
// drop, the status, the engine's messages and the profile along the line:
//
//   pipeseg::Case c;
//   c.fluid.components = {"methane", "ethane"};
//   c.fluid.mole_fractions = {0.95, 0.05};
//   c.known = {.pressure = 70e5, .temperature = 313.15, .flow = 150.0};
//   c.segments.push_back({.diameter = 0.6, .length = 50e3});
//   pipeseg::Result r = pipeseg::run(c);
//   if (r.ok()) use(r.outlet.pressure, r.dp.total, r.profile);
//
// Segments of a pipeline follow in the direction of flow: with the inlet known, the first
// segment starts from the known state and every further segment from the outlet of the one
// before it; with the outlet known, the last segment ends at the known state and the segments
// are calculated upstream, each ending at the inlet of the one after it. The fluid, the flow
// and the property model are the line's, and so is the method unless a segment has its own;
// geometry and the thermal specification are each segment's.
//
// One engine per process. The engine's shared state blocks (PIP_FKEYS1 and the rest, see
// pipeseg.h) and the reference host's state are process-wide, so calls must not overlap. A call
// made while a call of another thread is running does not wait and does not touch the engine: it
// returns at once with ok() false and error() saying that the engine is busy, and the running
// call finishes undisturbed. Run parallel cases in separate processes, one engine in each (the
// `pipeseg sweep` program and the Python module's sweep do so).
//
// Nothing is printed and nothing is thrown: everything comes back in the Result.
//
// A case here says for a segment what a case file of the pipeseg program says: the fluid and its
// phases, the known end, each segment's geometry, thermal data and (optionally) method, the
// line's method (the integrator, its correlations and tolerances, profile points, a closed-form
// equation or the constant-gradient estimate instead of the integration), the property model
// and its grid, and the fittings of a line of one segment. What only the program offers is its
// own work around the calculation, left to the caller here, which has its data in SI already:
//   - quantities with units, gauge pressures, a rise or a grade instead of the inclination
//     (inclination = asin(rise / length));
//   - a flow given as a volume or a standard volume (convert it with the density the caller
//     uses), and the flow-rate solve that finds the flow between two pressures (a search of
//     whole-line calculations: call run with the flows of the search);
//   - an elevation profile cut into segments, and a line-wide thermal specification placed
//     along the line (give each segment its own ambient temperatures, or the end temperature
//     at its calculated end);
//   - relief lines with their valve screening, and sweeps;
//   - a property table kept for a later run: every call starts as a fresh process, so tables
//     live for the one call.
#ifndef PIPESEG_PIPESEG_HPP
#define PIPESEG_PIPESEG_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeseg/pipeseg.h"

namespace pipeseg {

// ---- The case ---------------------------------------------------------------------------

// Which phases the flashes consider.
enum class Phases {
    VapourLiquid,   // vapour and one liquid
    Vapour,         // vapour only
    Liquid,         // liquid only
    ThreePhase,     // vapour and two liquids
    FreeWater,      // vapour, a liquid and free water
};

// A binary interaction parameter that replaces the published default of a pair.
struct Interaction {
    std::string a, b;   // component names
    double kij = 0.0;
};

struct Fluid {
    std::vector<std::string> components;   // ids, formulas or aliases ("methane", "CO2", ...)
    std::vector<double> mole_fractions;    // same length, summing to 1 within 1e-3
    std::vector<Interaction> interactions;
    Phases phases = Phases::VapourLiquid;
};

enum class End { Inlet, Outlet };
enum class FlowBasis { Mass, Molar };   // kg/s or kmol/s

// The state at the known end of the line.
struct Known {
    End end = End::Inlet;
    double pressure = 0.0;      // Pa
    double temperature = 0.0;   // K
    double flow = 0.0;          // kg/s or kmol/s, by basis
    FlowBasis basis = FlowBasis::Mass;
};

enum class Thermal {
    Isothermal,       // the calculated end has the known end's temperature
    EndTemperature,   // temperature linear to a given temperature at the calculated end
    EnergyBalance,    // energy balance with the surroundings
};

enum class Integrator {
    Hamming,   // the engine's Hamming predictor-corrector integrator
    HostOde,   // the host's ODE solver (records the profile)
};

// Instead of the integration, the whole segment in one step: a closed-form line equation (it
// takes both end temperatures as given, so no energy balance: the calculated end's temperature
// is the segment's end_temperature, or the known one when isothermal) or the constant-gradient
// estimate from the gradients at the two ends.
enum class Equation {
    Smith,
    Weymouth,
    Aga,                // with its transmission factor
    Oliphant,
    PanhandleA,
    PanhandleB,
    HazenWilliams,      // the segment's efficiency is its coefficient C (engine default 100)
    ConstantGradient,   // the estimate; estimate_tolerance warns when its two estimates disagree
};

struct Method {
    std::optional<Equation> equation = std::nullopt;         // left open: the segment is integrated
    std::optional<double> estimate_tolerance = std::nullopt; // ConstantGradient: 0 to 1 of the pressure (none: no warning)
    Integrator integrator = Integrator::HostOde;
    std::optional<int> profile_points = std::nullopt;        // per segment: 0, or 2-10001 (host ODE solver; default 5)
    std::optional<int> holdup_key = std::nullopt;            // 1-17 (default 1, Beggs and Brill)
    std::optional<int> pressure_drop_key = std::nullopt;     // 1-15 (default 1, Beggs and Brill)
    std::optional<double> initial_step = std::nullopt;       // fraction of the length (default 0.1)
    std::optional<double> ode_tolerance = std::nullopt;      // host ODE solver (default 1e-4)
    std::optional<double> ode_step_factor = std::nullopt;    // host ODE solver (default 0.1)
    std::optional<double> erosional_constant = std::nullopt; // C of C/sqrt(rho), ft/s (lb/ft3)^0.5 (default 100)
    double flash_tolerance = 1.0e-10;
    int flash_iterations = 100;
    bool continue_past_choke = false;
    bool report_warnings = true;
    int message_level = 4;
};

// One segment: geometry, thermal specification and, when it differs from the case's, its method.
struct Segment {
    double diameter = 0.0;                        // inside diameter, m
    double length = 0.0;                          // m
    double inclination = 0.0;                     // rad, positive upward in the flow direction
    std::optional<double> inner_pipe_diameter = std::nullopt;    // outside diameter of an inner pipe (annulus), m
    std::optional<double> roughness = std::nullopt;              // absolute roughness, m (engine default 4.572e-5 m)
    std::optional<double> efficiency = std::nullopt;             // friction is divided by it (engine default 1)
    Thermal thermal = Thermal::Isothermal;
    double end_temperature = 0.0;   // K, EndTemperature: at the segment's calculated end
    double ambient_inlet = 0.0;     // K, EnergyBalance: ambient temperature at the segment's inlet
    double ambient_outlet = 0.0;    // K, ... and at its outlet (linear in between)
    double u = 0.0;                 // W/(m2 K), overall heat-transfer coefficient (inside surface)
    double heat_added = 0.0;        // W/m
    // The segment's own method in place of the case's (left open: the case's).
    std::optional<Method> method = std::nullopt;
};

// Fluid properties along the line. Rigorous: a flash at every point. Tables: the engine flashes
// the fluid on a pressure-temperature grid and interpolates in those tables (a point outside
// the grid is flashed); the first segment calculated builds them, the others of the line reuse
// them. A pure fluid with the energy balance gets a grid on its saturation curve. With fittings
// the tables are used only while the known end lies inside the grid's range.
// SegmentOutcome::tables says whether a segment ran on them.
enum class PropertyModel { Rigorous, Tables };

struct Properties {
    PropertyModel model = PropertyModel::Rigorous;
    // Tables: the grid, ascending, 2 to 15 pressures (Pa) and 2 to 10 temperatures (K); both
    // empty: a grid around the known end (15 pressures from half the known pressure to 5 % above
    // it with the inlet known, from 5 % below to twice it with the outlet known; temperatures
    // with margins beyond the known and the calculated end's).
    std::vector<double> pressures;
    std::vector<double> temperatures;
};

// Fittings of a pipe: it is calculated as one straight segment of equal resistance by the host
// ODE solver (no closed-form equation). Elbows, tees and valves count by their length, loss
// and flow coefficients by the length of pipe that loses as much.
enum class FittingKind {
    Elbow,              // count
    Tee,                // count; flow through the run
    BranchTee,          // count; flow through the branch
    GateValve,          // count
    ButterflyValve,     // count
    Entrance,           // K 0.78 (one per pipe)
    RoundedEntrance,    // rounding class 0 (K 0.5) to 5 (K 0.04) (one per pipe)
    Exit,               // K 1 (one per pipe)
    Enlargement,        // to diameter, total angle (one per pipe)
    Contraction,        // to diameter, total angle (one per pipe)
    Orifice,            // orifice plate: diameter, thickness (one per pipe)
    ControlValve,       // flow coefficient cv of a valve of the pipe's size (one per pipe)
    Restriction,        // flow area and its cv (one per pipe)
    LossCoefficient,    // k, on the velocity of its diameter (default: the pipe's); they add up
    EquivalentLength,   // a length of straight pipe, m; they add up
    ReynoldsDependent,  // count; fittings whose K falls with the Reynolds number
};

struct Fitting {
    FittingKind kind = FittingKind::Elbow;
    int count = 1;                                  // the counted kinds
    int rounding = 0;                               // RoundedEntrance
    double k = 0.0;                                 // LossCoefficient
    std::optional<double> diameter = std::nullopt;  // m: LossCoefficient (its reference), Enlargement
                                                    // and Contraction (the other side), Orifice (required)
    std::optional<double> angle = std::nullopt;     // rad, total: Enlargement, Contraction (default: sudden)
    double thickness = 0.0;                         // m, Orifice plate
    double cv = 0.0;                                // ControlValve, Restriction (US gpm at 1 psi)
    double area = 0.0;                              // m2, Restriction
    double length = 0.0;                            // m, EquivalentLength
};

struct Case {
    Fluid fluid;
    Known known;
    std::vector<Segment> segments;   // at least one, in the direction of flow
    Method method;
    Properties properties;
    // The fittings of a line of one segment, and how its elbows and tees are joined: connection
    // 1 or 2 scales the length per fitting of elbows, run tees and branch tees by 0.18, 0.1,
    // 0.45 or 0.45, 0.15, 0.7; 0 counts the full length of each.
    std::vector<Fitting> fittings;
    int fitting_connection = 0;
};

// ---- The result -------------------------------------------------------------------------

// State and end results at one end. Values that were not calculated are NaN (regime 0).
struct EndState {
    double pressure = 0.0;             // Pa
    double temperature = 0.0;          // K
    double enthalpy = 0.0;             // J/kg
    double vapour_fraction = 0.0;      // molar
    double density = 0.0;              // kg/m3
    double velocity = 0.0;             // mixture velocity, m/s
    double erosional_velocity = 0.0;   // m/s
    double reynolds = 0.0;
    double liquid_fraction = 0.0;      // liquid volume fraction (no slip)
    double gas_fraction = 0.0;         // gas volume fraction (no slip)
    int regime = 0;                    // flow-regime code (10 single-phase liquid, 11 gas, ...)
};

// Pressure changes along the flow, Pa (positive for a loss).
struct PressureDrop {
    double friction = 0.0;
    double elevation = 0.0;
    double acceleration = 0.0;
    double total = 0.0;
};

// One profile point, SI; a quantity not recorded for the case is NaN.
struct ProfilePoint {
    double distance = 0.0;              // m from the inlet of the line
    double temperature = 0.0;           // K
    double pressure = 0.0;              // Pa
    double enthalpy = 0.0;              // J/kg
    double density = 0.0;               // kg/m3
    double heat_flow = 0.0;             // W/m
    double vapour_fraction = 0.0;       // vapour volume fraction
    double liquid_fraction = 0.0;       // liquid volume fraction
    double reynolds = 0.0;
    double friction_factor = 0.0;
    double velocity = 0.0;              // m/s
    double holdup = 0.0;
    double ambient_temperature = 0.0;   // K
    double erosional_velocity = 0.0;    // m/s
    double liquid_velocity = 0.0;       // m/s
    double vapour_velocity = 0.0;       // m/s
    double liquid_mass_flow = 0.0;      // kg/s
    double vapour_mass_flow = 0.0;      // kg/s
    bool choke = false;                 // the point where the flow choked (off the equal spacing)
};

// The outcome of one segment of the line.
struct SegmentOutcome {
    EndState inlet, outlet;
    PressureDrop dp;
    double holdup = 0.0;                    // liquid holdup at the segment's calculated end
    std::optional<double> liquid_volume = std::nullopt;    // m3
    int64_t ierr = 0;                       // the driver's error code (0: calculated)
    int64_t istat = 0;                      // block status in the host convention
    std::string status;                     // in words
    std::optional<double> stopped_at = std::nullopt;       // m from the segment's inlet, where the integration ended short
    std::optional<double> equivalent_length = std::nullopt; // m, with fittings: the straight pipe of equal resistance
    bool tables = false;                    // the segment ran on property tables
    std::string tables_given_up;            // why tables asked for were not used (empty: they were, or not asked for)
    std::vector<std::string> messages;      // the engine's report lines for this segment
    bool ok() const { return ierr == 0; }
};

struct Result {
    // Why the case could not be handed to the engine (a value out of range, an unknown
    // component, a known state that cannot be flashed, the engine busy); empty otherwise.
    std::string error;
    // One outcome per segment calculated, in the direction of flow. The line stops at the
    // first segment that fails; the segments calculated before it are kept.
    std::vector<SegmentOutcome> segments;
    // The line as a whole (when every segment was calculated): its two ends and the sums of
    // the segments' pressure changes.
    EndState inlet, outlet;
    PressureDrop dp;
    std::optional<double> liquid_volume = std::nullopt;   // m3, the whole line
    double mass_flow = 0.0;                // kg/s
    // The first failing segment's error code and status (0 and "calculated" when none failed).
    int64_t ierr = 0;
    std::string status;
    // The profile of the whole line in the direction of flow (a segment's inlet point follows
    // the outlet point of the one before at the same distance: the diameter may change there),
    // and every message in the order of calculation.
    std::vector<ProfilePoint> profile;
    std::vector<std::string> messages;

    bool ok() const { return error.empty() && ierr == 0 && !segments.empty(); }
};

// Runs the case. Never throws.
PIP_API Result run(const Case& c);

// The library's version, "major.minor.patch".
PIP_API const char* version();

}  // namespace pipeseg

#endif
