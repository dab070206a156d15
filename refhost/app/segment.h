// Application interface of the reference host: one pipe segment.
//
// A typed request (SegmentCase, SI units) goes in, a typed result (SegmentResult, SI units)
// comes out; in between the engine's segment entry PIP_PIPCAL runs on the reference host, with
// the host's missing-value markers in every argument the case leaves open, so that the
// engine's own defaults apply. Nothing here prints: every line the engine reports is captured
// and returned with the result, in order.
//
//   SegmentCase c;
//   c.fluid.components = {"methane", "ethane"};
//   c.fluid.mole_fractions = {0.95, 0.05};
//   c.known.pressure = 70e5; c.known.temperature = 313.15; c.known.flow = 150.0;
//   c.pipe.diameter = 0.6; c.pipe.length = 50e3;
//   auto r = run_segment(c);
//   if (r && r->ok()) use(r->outlet.pressure);
//
// The host is process-wide (see app.h): a run defines the case's fluid as the fluid of the host
// services. Runs must not overlap: a run started while another thread's run is going on fails at
// once with kEngineBusy (see EngineClaim) and leaves the other run undisturbed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/method_keys.h"
#include "refhost/app/app.h"
#include "refhost/app/fittings.h"

namespace refhost::app {

// ---- The request ------------------------------------------------------------------------

// The fluid and how many phases its flashes consider.
enum class PhaseModel {
    VapourLiquid,   // vapour and one liquid (NPHASE 2)
    Vapour,         // vapour only (NPHASE 1, KPHASE 1)
    Liquid,         // liquid only (NPHASE 1, KPHASE 2)
    ThreePhase,     // vapour and two liquids (NPHASE 3)
    FreeWater,      // vapour, a liquid and free water (NPHASE 12)
};

struct SegmentFluid {
    std::vector<std::string> components;    // names as accepted by Fluid::define
    std::vector<double> mole_fractions;     // same length; normalised when they sum to 1 within 1e-3
    std::vector<InteractionParameter> interactions;
    PhaseModel phases = PhaseModel::VapourLiquid;
};

enum class KnownEnd { Inlet, Outlet };

// The end of the segment whose state is given. The other end is calculated.
struct KnownState {
    KnownEnd end = KnownEnd::Inlet;
    double pressure = 0.0;       // Pa
    double temperature = 0.0;    // K
    double flow = 0.0;           // kg/s or kmol/s, by basis
    FlowBasis basis = FlowBasis::Mass;
    // The specific enthalpy there, J/kg, when the state is the end of another calculation: the
    // known stream is then flashed at the pressure and this enthalpy (the temperature its
    // starting guess), which keeps the phase split of a single component between its phases.
    std::optional<double> enthalpy = std::nullopt;
};

struct PipeGeometry {
    double diameter = 0.0;                        // inside diameter, m
    std::optional<double> inner_pipe_diameter;    // outside diameter of an inner pipe (annulus), m
    double length = 0.0;                          // m
    double inclination = 0.0;                     // rad, positive upward in the flow direction
    std::optional<double> roughness;              // absolute wall roughness, m (engine default 4.572e-5 m)
    std::optional<double> efficiency;             // friction is divided by it (engine default 1)
};

enum class ThermalMode {
    Isothermal,       // the calculated end has the known end's temperature
    EndTemperature,   // temperature linear from the known end to a given calculated-end temperature
    EnergyBalance,    // energy balance with the surroundings (the engine's thermal option)
};

struct ThermalSpec {
    ThermalMode mode = ThermalMode::Isothermal;
    double end_temperature = 0.0;       // K, EndTemperature: temperature at the calculated end
    double ambient_inlet = 0.0;         // K, EnergyBalance: ambient temperature at the inlet
    double ambient_outlet = 0.0;        // K, ... and at the outlet (linear in between)
    double u = 0.0;                     // W/(m2 K), overall coefficient on the inside surface
    double heat_added = 0.0;            // W/m, heat added per length of pipe
};

enum class Integrator {
    Hamming,   // the engine's Hamming predictor-corrector integrator
    HostOde,   // the host's ODE solver
};

// Profile points along the pipe. The host ODE solver records equally spaced points from the
// inlet to the outlet, both ends included. Each point between the ends costs an evaluation of
// the gradient and of the point's properties (the solver interpolates only its state), some
// three to four flashes: the default of the ends and the quarter points keeps a run within 1.3
// times one without a profile. The Hamming integrator records the points it accepts, from the
// known end on, at most as many as are asked for (the points beyond are left out:
// SegmentResult::profile_truncated); they are the points it evaluates anyway.
inline constexpr int kDefaultProfilePoints = 5;     // with the host ODE solver when none are asked for
inline constexpr int kDefaultHammingPoints = 1001;  // the most the Hamming integrator records by default
inline constexpr int kMaxProfilePoints = 10001;

struct MethodOptions {
    // The segment method other than the integration (KMETH, a key of segment_methods()): a
    // closed-form line equation (1-7) for the whole segment, which takes both end temperatures
    // as given (no energy balance), or the constant-gradient estimate (-1) from the gradients
    // at the two ends. Left open: the segment is integrated. With Hazen-Williams (7) the pipe's
    // efficiency is the Hazen-Williams coefficient C (engine default 100).
    std::optional<int> equation;
    // Relative tolerance of the two constant-gradient estimates (DPTOL): a warning when they
    // differ by more. Left open: no warning.
    std::optional<double> estimate_tolerance;
    Integrator integrator = Integrator::HostOde;
    // Number of profile points (NPOINTS): 0 (none) or 2 to kMaxProfilePoints; with Hamming the
    // most accepted points recorded. Left open: kDefaultProfilePoints with the host ODE solver,
    // kDefaultHammingPoints with Hamming.
    std::optional<int> profile_points;
    std::optional<int> holdup_key;                // HLDKEY (engine default 1, Beggs and Brill)
    std::optional<int> pressure_drop_key;         // DPMKEY (engine default 1, Beggs and Brill)
    std::optional<double> initial_step;           // first step as a fraction of the length (engine default 0.1)
    std::optional<double> ode_tolerance;          // host ODE solver tolerance (engine default 1e-4)
    std::optional<double> ode_step_factor;        // host ODE solver factor (engine default 0.1)
    double flash_tolerance = 1.0e-10;             // requested flash tolerance (the entry may tighten it)
    int flash_iterations = 100;
    std::optional<double> erosional_constant;     // C of C/sqrt(rho), ft/s (lb/ft3)^0.5 (engine default 100)
    // Choking (the host ODE solver): by default the integration stops where the Mach number
    // reaches 1 (error code -10, no results) and a known end that is already supersonic is
    // bypassed. With continue_past_choke (KCHOKE 1) the sonic check of the known end is skipped
    // and the integration goes on past Mach 1 after one warning. Either way the point where the
    // flow choked is returned in SegmentResult::choke and as a row of the profile.
    bool continue_past_choke = false;
    bool report_warnings = true;                  // KREPRT 1; false lowers the block's message level
    int message_level = 4;                        // level of the block's messages (KDGREC word 1)
};

// The number of profile points a run records: the one asked for, else the default of the
// integrator; none without an integration (a closed-form equation, the constant-gradient
// estimate).
int profile_points(const MethodOptions& m);

// Fluid properties along the pipe.
//
// Rigorous: a host flash at every point of the integration. Tables: before the segment the
// engine flashes the fluid at every point of a pressure-temperature grid, then interpolates in
// those tables (a point outside the grid is flashed); the table is saved in host workspace, from
// where a later run of the same fluid can reload it instead of building it again. For a pure
// fluid with the energy balance the grid follows the saturation curve, and the engine's
// single-component model places every point on its side of the curve: a boiling or condensing
// fluid stays at its saturation temperature while the enthalpy changes the split. A pipe with
// fittings runs through the relief-line entry, which builds (or reuses) its table on the same
// grid but uses it only while the known end lies inside the grid's range; otherwise every point
// is flashed (PropertyOutcome::abandoned says so).
enum class PropertyModel { Rigorous, Tables };

inline constexpr int kMaxTablePressures = 15;
inline constexpr int kMaxTableTemperatures = 10;

// A grid of the property tables, SI, each list ascending.
struct PropertyGrid {
    std::vector<double> pressures;      // Pa, 2 to kMaxTablePressures
    std::vector<double> temperatures;   // K, 2 to kMaxTableTemperatures
};

struct PropertyOptions {
    PropertyModel model = PropertyModel::Rigorous;
    std::optional<PropertyGrid> grid;   // tables: the grid; left open, automatic_grid(case)
    // Tables: the workspace handle of a table an earlier run of the same fluid kept
    // (PropertyOutcome::saved_table), reloaded instead of built; its grid stands.
    std::optional<int64_t> saved_table;
    // Tables built by this run: keep them in host workspace for later runs (until
    // release_table), or release their block when the run ends.
    bool keep_table = false;
};

struct SegmentCase {
    SegmentFluid fluid;
    KnownState known;
    PipeGeometry pipe;
    // With fittings the pipe runs through the relief-line entry as one straight segment of the
    // equivalent length, integrated by the host ODE solver.
    PipeFittings fittings;
    ThermalSpec thermal;
    MethodOptions method;
    PropertyOptions properties;
};

// The flash settings of the case's streams (phases, iterations, tolerance).
FlashSettings flash_settings(const SegmentCase& c);

// The grid of the tables when a case gives none, from the known end and the thermal
// specification with margins. Pressures: 15, evenly spaced in their logarithm from half the
// known pressure to 5 % above it (the inlet known), or from 5 % below to twice it (the outlet
// known). Temperatures: from 5 K below the lowest to 5 K above the highest of the known
// temperature and the calculated end's (the given end temperature; with the energy balance the
// ambient temperatures, and 15 K below them for Joule-Thomson cooling), 3 for an isothermal
// line, 6 with a given end temperature, 10 with the energy balance. Both within the range of
// the thermodynamics. A point the line reaches outside the grid is flashed.
PropertyGrid automatic_grid(const SegmentCase& c);

// Releases the workspace block of a table that a run kept (false: no such block).
bool release_table(int64_t saved_table);

// ---- The result -------------------------------------------------------------------------

// One profile point, SI. A quantity the engine does not record for the case (the heat flow and
// the ambient temperature without the energy balance) is NaN. The volume fractions are those of
// the homogeneous (no-slip) mixture; the holdup is the correlation's liquid fraction of the
// pipe's cross-section.
struct ProfileRow {
    bool choke = false;                 // the choke point, a row off the equally spaced profile
    double distance = 0.0;              // m from the inlet
    double temperature = 0.0;           // K
    double pressure = 0.0;              // Pa
    double enthalpy = 0.0;              // mixture enthalpy, J/kg
    double density = 0.0;               // mixture density, kg/m3
    double heat_flow = 0.0;             // heat flow per length, W/m (energy balance)
    double vapour_fraction = 0.0;       // vapour volume fraction (no slip)
    double liquid_fraction = 0.0;       // liquid volume fraction (no slip)
    double reynolds = 0.0;              // Reynolds number
    double friction_factor = 0.0;       // friction factor
    double velocity = 0.0;              // mixture velocity, m/s
    double holdup = 0.0;                // liquid holdup
    double ambient_temperature = 0.0;   // K (energy balance)
    double erosional_velocity = 0.0;    // m/s
    double liquid_velocity = 0.0;       // m/s
    double vapour_velocity = 0.0;       // m/s
    double liquid_mass_flow = 0.0;      // kg/s
    double vapour_mass_flow = 0.0;      // kg/s
    // Beyond the engine's seventeen columns: what the gradient evaluation at the point found,
    // and quantities that follow from the others.
    double elevation = 0.0;             // m above the inlet of the segment (of the line, in a pipeline)
    double sonic_velocity = 0.0;        // m/s
    double mach = 0.0;                  // mixture velocity / sonic velocity
    double gradient_friction = 0.0;     // frictional pressure gradient, Pa/m (loss > 0)
    double gradient_elevation = 0.0;    // elevation pressure gradient, Pa/m
    double gradient_acceleration = 0.0; // acceleration pressure gradient, Pa/m
    double regime = 0.0;                // flow-regime code (regime_name), NaN when not known
    double mass_quality = 0.0;          // vapour mass flow / mass flow
};

// The quantities of a profile row, the distance first, then the engine's columns in their
// order and the further ones: a key for machine-readable output, a name and a unit for people.
// The regime is a code here; renderings add its name.
struct ProfileColumnInfo {
    std::string_view key;
    std::string_view name;
    std::string_view unit;
    double ProfileRow::*member;
};
std::span<const ProfileColumnInfo> profile_columns();

// State and end results at one end of the segment.
struct EndResult {
    double pressure = 0.0;             // Pa
    double temperature = 0.0;          // K
    double enthalpy = 0.0;             // J/kg
    double vapour_fraction = 0.0;      // molar
    double density = 0.0;              // kg/m3
    double velocity = 0.0;             // mixture velocity, m/s
    double erosional_velocity = 0.0;   // m/s
    double reynolds = 0.0;             // mixture Reynolds number
    double liquid_fraction = 0.0;      // liquid volume fraction (homogeneous)
    double gas_fraction = 0.0;         // gas volume fraction (homogeneous)
    int regime = 0;                    // flow-regime code
};

// Where the flow choked (the host ODE solver): the point at which the Mach number reached 1,
// located there within the solver's tolerance, or the known end when the stream is sonic or
// faster there already (with continue_past_choke; otherwise the entry bypasses such a case).
// Present whether the integration stopped at the choke (error code -10) or went on past it.
struct ChokePoint {
    double position = 0.0;                // m from the inlet
    bool at_known_end = false;            // sonic or faster at the known end already
    double mach = 0.0;                    // mixture velocity / sonic velocity
    double pressure = 0.0;                // Pa
    double temperature = 0.0;             // K
    double enthalpy = 0.0;                // mixture enthalpy, J/kg
    double density = 0.0;                 // mixture density, kg/m3
    double velocity = 0.0;                // mixture velocity, m/s
    double sonic_velocity = 0.0;          // m/s
    double erosional_velocity = 0.0;      // m/s
    double reynolds = 0.0;                // Reynolds number
    double liquid_fraction = 0.0;         // liquid volume fraction (no slip)
    double gas_fraction = 0.0;            // gas volume fraction (no slip)
    // The pressure changes from the inlet to the choke, Pa, from the engine's choke record: only
    // when the integration went on past the choke downstream; NaN otherwise.
    double dp_friction = 0.0;
    double dp_elevation = 0.0;
    double dp_acceleration = 0.0;
    double dp_total = 0.0;
};

// The property model a segment ran on.
struct PropertyOutcome {
    bool tables = false;             // on the tables (else a flash at every point)
    bool reloaded = false;           // a saved table reloaded rather than built
    bool single_component = false;   // the single-component model: the grid on the saturation curve
    PropertyGrid grid;               // the tables' grid as the engine loaded it, SI (empty without)
    int64_t saved_table = 0;         // workspace handle of the kept table (0: none kept)
    std::string abandoned;           // tables were asked for but flashes ran: why
};

// A message of the engine as its report gives it: the routine that reported it, its class
// (-1 correlation not supplied, 0 option not implemented, 1 and 2 errors, 3 warnings), its
// number, and its lines as written.
struct EngineMessage {
    std::string routine;
    int severity = 0;
    int number = 0;
    std::vector<std::string> lines;
};

struct SegmentResult {
    // Both ends. The known end's state is always there; the calculated end's state and the end
    // results of both ends are there when stored is true.
    EndResult inlet, outlet;
    bool stored = false;
    KnownEnd known_end = KnownEnd::Inlet;

    // Pressure changes along the flow, Pa (positive for a loss).
    double dp_friction = 0.0;
    double dp_elevation = 0.0;
    double dp_acceleration = 0.0;
    double dp_total = 0.0;

    // Liquid holdup at the calculated end, and the liquid held in the segment (m3), when stored;
    // of a pipe with fittings over its real length. Of the methods other than integration only
    // the Smith equation finds both, and the constant-gradient estimate the holdup: the others
    // leave them NaN and absent.
    double holdup = 0.0;
    std::optional<double> liquid_volume;
    std::optional<double> equivalent_length;  // m, of a pipe with fittings (the profile's distances
                                              // run along it)
    double mass_flow = 0.0;                   // kg/s

    int64_t ierr = 0;          // the driver's error code (-10: sonic bypass)
    int64_t istat = 0;         // block status in the host convention
    int64_t status_cell = 0;   // word 5 of the diagnostic record on return (-9999: nothing)
    std::string status;        // all three in words

    // Where the host ODE integration ended short of the far end, m from the inlet: the Mach
    // limit (a choke, error code -10), the lowest pressure of the host (-9), another limit, a
    // failure of the solver (at its last accepted point) or an interrupt; the position the
    // engine's messages give as the current length. Absent when it reached the far end.
    std::optional<double> stopped_at;
    std::optional<ChokePoint> choke;   // see ChokePoint

    // The profile along the pipe, inlet to outlet: the equally spaced points the host ODE
    // integration reached, or the points the Hamming integrator accepted (empty when none were
    // asked for; after a stop or a failure only those before it, never a state past the point
    // where it stopped), and the choke point as a row of its own (ProfileRow::choke) at its
    // position.
    std::vector<ProfileRow> profile;
    bool profile_truncated = false;   // the Hamming integrator accepted more points than asked for

    PropertyOutcome properties;

    std::array<double, 16> result_words{};   // PIPCAL's RESULT vector as returned
    std::vector<std::string> messages;       // report lines of the engine, in order
    std::vector<EngineMessage> reports;      // the same lines, message by message
    std::vector<std::string> diagnostics;    // diagnostic lines (traces, detailed tables), in order

    bool ok() const { return ierr == 0; }
    const EndResult& calculated() const { return known_end == KnownEnd::Inlet ? outlet : inlet; }
    const EndResult& known() const { return known_end == KnownEnd::Inlet ? inlet : outlet; }
};

// What makes a case unusable before the engine is called (a value that is not a number, out of
// its range, a missing end temperature, ...), in words; success otherwise.
Status check_segment_case(const SegmentCase& c);

// The flash settings of a case's fluid (phases, iterations, tolerance).
FlashSettings flash_settings(const SegmentCase& c);

// Restores the engine (its blocks and every value it keeps from call to call) and the reference
// host (reset_host) to their start: what an application calls between independent cases.
// While another thread's calculation holds the engine it does nothing and returns false.
bool reset_process();

// Runs one segment. A failure comes back only when the case cannot be handed to the engine (the
// fluid cannot be defined, the known state cannot be flashed, a value is not usable); every
// outcome of the calculation itself, failures included, is a SegmentResult. The run interrupt
// of the host (kernel::raise_interrupt, from a signal handler say) stops the integration at its
// next output point with the status "interrupted", also when it was raised before the run; it
// stays raised until the application clears it (kernel::clear_interrupt).
Result<SegmentResult> run_segment(const SegmentCase& c);

// ---- Words --------------------------------------------------------------------------------

// Name of a flow-regime code ("single-phase gas", "slug or intermittent", ...).
std::string_view regime_name(int code);

// The driver's error code in plain words; the block status ISTAT (which repeats a positive
// error code as its negative, and one below -100 as a negative code + 100) or a status cell in
// plain words.
std::string error_text(int64_t ierr);
std::string status_text(int64_t istat, int64_t ierr);

// The correlations behind the method keys: key, name used in case files, description, the
// engine's routine and whether the engine has it (the engine's table, common/method_keys.h).
using MethodKey = pip::MethodInfo;
using pip::Availability;
std::span<const MethodKey> holdup_methods();
std::span<const MethodKey> pressure_drop_methods();
std::span<const MethodKey> segment_methods();   // the closed-form equations and the constant gradient
// Key of a name (case-insensitive; blanks, '-' and '_' alike); nullopt when unknown.
std::optional<int> holdup_key(std::string_view name);
std::optional<int> pressure_drop_key(std::string_view name);
std::optional<int> segment_method_key(std::string_view name);
// Description of a key; empty when the key is not in the table.
std::string_view holdup_description(int key);
std::string_view pressure_drop_description(int key);

}  // namespace refhost::app
