// One pipe segment through the engine's segment entry PIP_PIPCAL on the reference host.
#include "refhost/app/segment.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/method_keys.h"
#include "common/status.h"
#include "frame/engine_state.h"
#include "frame/entry_tables.h"
#include "host/kernel.h"
#include "integration/integration_state.h"
#include "host/props.h"
#include "host/streams.h"
#include "integration/integration_state.h"
#include "pipeseg/pipeseg.h"
#include "properties/fluid.h"
#include "properties/tables.h"
#include "refhost/kernel/kernel_api.h"
#include "refhost/services/services.h"
#include "refhost/thermo/limits.h"
#include "relief/equivalent_length.h"
#include "relief_line/relief_pipe.h"
#include "state/shared_state.h"
#include "state/units.h"

namespace refhost::app {

namespace sv = pip::host::sv;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr size_t kMaxCapturedLines = 100000;

// ---- Method keys ----------------------------------------------------------------------------

// Lower case with '_' and blanks as '-', for name lookups.
std::string fold(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (ch == '_' || ch == ' ') out.push_back('-');
        else out.push_back(static_cast<char>(std::tolower(u)));
    }
    return out;
}

std::optional<int> key_of(std::span<const MethodKey> table, std::string_view name) {
    const std::string f = fold(name);
    if (f.empty()) return std::nullopt;
    for (const MethodKey& m : table)
        if (!m.name.empty() && m.name == f) return static_cast<int>(m.key);
    return std::nullopt;
}

std::string_view description_of(std::span<const MethodKey> table, int key) {
    for (const MethodKey& m : table)
        if (m.key == key) return m.description;
    return {};
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// ---- Checks before the engine is called --------------------------------------------------

bool finite(double v) { return std::isfinite(v); }

}  // namespace

Status check_segment_case(const SegmentCase& c) {
    auto bad = [](const std::string& what, double v) {
        return Status::failure(what + " (got " + number(v) + ")");
    };
    const KnownState& k = c.known;
    if (!finite(k.pressure) || k.pressure <= 0.0)
        return bad("the known pressure must be a positive number", k.pressure);
    if (!finite(k.temperature) || k.temperature <= 0.0)
        return bad("the known temperature must be a positive number", k.temperature);
    if (!finite(k.flow) || k.flow <= 0.0) return bad("the flow must be a positive number", k.flow);
    if (k.enthalpy && !finite(*k.enthalpy)) return bad("the known enthalpy must be a number", *k.enthalpy);
    const PipeGeometry& p = c.pipe;
    if (!finite(p.diameter) || p.diameter <= 0.0)
        return bad("the inside diameter must be a positive number", p.diameter);
    if (p.inner_pipe_diameter) {
        const double od = *p.inner_pipe_diameter;
        if (!finite(od) || od <= 0.0 || od >= p.diameter)
            return bad("the inner pipe's outside diameter must be positive and smaller than the inside diameter", od);
    }
    if (!finite(p.length) || p.length <= 0.0) return bad("the length must be a positive number", p.length);
    if (!finite(p.inclination) || std::fabs(p.inclination) > std::acos(-1.0) / 2.0 + 1e-12)
        return bad("the inclination must lie between -pi/2 and pi/2 rad", p.inclination);
    if (p.roughness && (!finite(*p.roughness) || *p.roughness < 0.0))
        return bad("the roughness must be zero or positive", *p.roughness);
    if (p.efficiency && (!finite(*p.efficiency) || *p.efficiency <= 0.0))
        return bad("the efficiency must be a positive number", *p.efficiency);
    const ThermalSpec& t = c.thermal;
    if (t.mode == ThermalMode::EndTemperature && (!finite(t.end_temperature) || t.end_temperature <= 0.0))
        return bad("the calculated end's temperature must be a positive number", t.end_temperature);
    if (t.mode == ThermalMode::EnergyBalance) {
        if (!finite(t.ambient_inlet) || t.ambient_inlet <= 0.0 || !finite(t.ambient_outlet) || t.ambient_outlet <= 0.0)
            return bad("the ambient temperatures must be positive numbers", t.ambient_inlet);
        if (!finite(t.u) || t.u < 0.0) return bad("the heat-transfer coefficient must be zero or positive", t.u);
        if (!finite(t.heat_added)) return bad("the heat added must be a number", t.heat_added);
    }
    const MethodOptions& m = c.method;
    if (m.initial_step && (!finite(*m.initial_step) || *m.initial_step <= 0.0 || *m.initial_step > 1.0))
        return bad("the initial step must lie above 0 and at most 1", *m.initial_step);
    if (m.ode_tolerance && (!finite(*m.ode_tolerance) || *m.ode_tolerance <= 0.0))
        return bad("the ODE tolerance must be a positive number", *m.ode_tolerance);
    if (m.ode_step_factor && (!finite(*m.ode_step_factor) || *m.ode_step_factor <= 0.0))
        return bad("the ODE step factor must be a positive number", *m.ode_step_factor);
    if (!finite(m.flash_tolerance) || m.flash_tolerance <= 0.0)
        return bad("the flash tolerance must be a positive number", m.flash_tolerance);
    if (m.flash_iterations < 1 || m.flash_iterations > 1000)
        return bad("the flash iterations must lie between 1 and 1000", m.flash_iterations);
    if (m.erosional_constant && (!finite(*m.erosional_constant) || *m.erosional_constant <= 0.0))
        return bad("the erosional constant must be a positive number", *m.erosional_constant);
    if (m.holdup_key && (*m.holdup_key < 1 || *m.holdup_key > 17))
        return bad("the holdup key must lie between 1 and 17", *m.holdup_key);
    if (m.pressure_drop_key && (*m.pressure_drop_key < 1 || *m.pressure_drop_key > 15))
        return bad("the pressure-drop key must lie between 1 and 15", *m.pressure_drop_key);
    if (m.equation && !pip::method_info(pip::kSegmentMethods, *m.equation))
        return bad("the equation key must be -1 (constant gradient) or lie between 1 and 7", *m.equation);
    if (m.estimate_tolerance && (!finite(*m.estimate_tolerance) || *m.estimate_tolerance < 0.0))
        return bad("the tolerance of the constant-gradient estimates must be zero or positive", *m.estimate_tolerance);
    if (m.profile_points) {
        const int n = *m.profile_points;
        if (n != 0 && m.equation)
            return bad("profile points are recorded only by an integration, not by an equation or an estimate", n);
        if (n != 0 && (n < 2 || n > kMaxProfilePoints))
            return bad("the number of profile points must be 0 or lie between 2 and " +
                           std::to_string(kMaxProfilePoints) + " (the inlet and the outlet are points)",
                       n);
    }
    if (!c.fittings.empty() && m.integrator != Integrator::HostOde)
        return Status::failure("a pipe with fittings is integrated by the host ODE solver (integrator host-ode)");
    if (!c.fittings.empty() && m.equation)
        return Status::failure("a pipe with fittings is integrated: no equation or estimate");
    if (!c.fittings.empty()) {
        const ReliefVectorsResult v = relief_vectors(c.fittings, p.diameter);
        if (!v.error.empty()) return Status::failure("fittings: " + v.error);
    }
    return {};
}

namespace {

// ---- Capture of the kernel's report and diagnostic lines -------------------------------

// Sends both kernel channels into the result for the lifetime of the object; afterwards they
// discard (this API prints nothing, and the sinks an application had cannot be asked for).
class Capture {
public:
    explicit Capture(SegmentResult& r) {
        kernel::sink_to_callback(kernel::Channel::Report, [&r, serial = uint64_t{0}](std::string_view line) mutable {
            if (r.messages.size() > kMaxCapturedLines) return;
            keep(r.messages, line);
            // Lines of one message share its tag; a line no filter let through is a message of
            // its own.
            const kernel::ReportTag& tag = kernel::report_tag();
            if (r.reports.empty() || tag.serial == 0 || tag.serial != serial)
                r.reports.push_back({tag.routine, static_cast<int>(tag.cls), static_cast<int>(tag.number), {}});
            serial = tag.serial;
            r.reports.back().lines.emplace_back(r.messages.back());
        });
        kernel::sink_to_callback(kernel::Channel::Diagnostic,
                                 [&r](std::string_view line) { keep(r.diagnostics, line); });
    }
    ~Capture() {
        kernel::sink_discard(kernel::Channel::Report);
        kernel::sink_discard(kernel::Channel::Diagnostic);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

private:
    static void keep(std::vector<std::string>& lines, std::string_view line) {
        if (lines.size() < kMaxCapturedLines) lines.emplace_back(line);
        else if (lines.size() == kMaxCapturedLines) lines.emplace_back("(further lines left out)");
    }
};

// Holds a kernel global word at a value for the lifetime of the object.
class GlobalWordHold {
public:
    GlobalWordHold(int word, int64_t value) : word_(word), old_(KRN_GLOBAL[word - 1]) { KRN_GLOBAL[word - 1] = value; }
    ~GlobalWordHold() { KRN_GLOBAL[word_ - 1] = old_; }
    GlobalWordHold(const GlobalWordHold&) = delete;
    GlobalWordHold& operator=(const GlobalWordHold&) = delete;

private:
    int word_;
    int64_t old_;
};

// Asks the engine for the further profile columns (six arrays of n elements from columns on)
// and, with the Hamming integrator, for its accepted points, for the lifetime of the object.
class ProfileExtensionHold {
public:
    ProfileExtensionHold(double* columns, size_t n, bool hamming_points) {
        pip::ProfileExtension& e = pip::integration_state().extension;
        e = pip::ProfileExtension{};
        if (!columns) return;
        for (int k = 0; k < pip::kProfileExtras; ++k) e.column[k] = columns + n * static_cast<size_t>(k);
        e.hamming_points = hamming_points;
    }
    ~ProfileExtensionHold() {
        pip::ProfileExtension& e = pip::integration_state().extension;
        const int64_t recorded = e.recorded;
        e = pip::ProfileExtension{};
        e.recorded = recorded;
    }
    ProfileExtensionHold(const ProfileExtensionHold&) = delete;
    ProfileExtensionHold& operator=(const ProfileExtensionHold&) = delete;
};

// State of a stream vector after the entry: pressure, temperature, specific enthalpy, molar
// vapour fraction and density.
void read_state(const std::vector<double>& v, int nc, EndResult& e) {
    auto w = [&](sv::Word n) { return v[static_cast<size_t>(nc + n - 1)]; };
    e.pressure = w(sv::PRES);
    e.temperature = w(sv::TEMP);
    const double mw = w(sv::MW);
    e.enthalpy = mw > 0.0 ? w(sv::HMOLAR) / mw : kNaN;
    e.vapour_fraction = w(sv::VFRAC);
    e.density = w(sv::DENS);
}

EndResult nothing() {
    EndResult e;
    e.pressure = e.temperature = e.enthalpy = e.vapour_fraction = e.density = kNaN;
    e.velocity = e.erosional_velocity = e.reynolds = e.liquid_fraction = e.gas_fraction = kNaN;
    e.regime = 0;
    return e;
}

// Words 1-6 (or 7-12) of RESULT into an end.
void read_end_results(const double* w, EndResult& e) {
    e.regime = std::isfinite(w[0]) && std::fabs(w[0]) < 1e6 ? static_cast<int>(std::lround(w[0])) : 0;
    e.velocity = w[1];
    e.erosional_velocity = w[2];
    e.reynolds = w[3];
    e.liquid_fraction = w[4];
    e.gas_fraction = w[5];
}

// ---- Property tables ---------------------------------------------------------------------

// Why the engine gave up the tables, from its messages: the loaders' and the creation's texts
// follow their first lines; the entry's own say it in one.
std::string abandon_reason(const std::vector<std::string>& messages) {
    auto trimmed = [](std::string_view l) {
        while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
        return std::string(l);
    };
    for (size_t k = 0; k < messages.size(); ++k) {
        const std::string l = trimmed(messages[k]);
        const bool loader = l == "PRESSURE / TEMPERATURE LOADING ROUTINE PIPPPT." ||
                            l == "FLUID PROPERTY LOADING ROUTINE PIPPTB.";
        if (loader && k + 1 < messages.size()) return "the grid was refused: " + trimmed(messages[k + 1]);
        if (l == "FLASH FAILED WHILE CALCULATING TABLE PROPERTIES.") return "a flash failed while the table was built";
        if (l.find("CANNOT BE BUILT.") != std::string::npos) return "the grid is larger than the table: " + l;
        if (l.find("MUST BE POSITIVE NUMBERS.") != std::string::npos) return "the grid was refused: " + l;
        if (l.find("HOLDS NO PROPERTY TABLE.") != std::string::npos) return "the saved table: " + l;
    }
    return "the engine gave the tables up";
}

// The grid of a table kept in host workspace; empty when the handle names no live table block.
PropertyGrid saved_table_grid(int64_t handle) {
    PropertyGrid g;
    if (handle < 1 || kernel::block_kind(handle) != pip::kSavedTableKind) return g;
    const PIP_WORD* w = kernel::plex_word(KRN_LOCATM(&handle));
    if (!w) return g;
    const int64_t nt = w[0].i, np = w[1].i;
    if (nt < 1 || nt > kMaxTableTemperatures || np < 1 || np > kMaxTablePressures) return g;
    for (int64_t j = 0; j < nt; ++j) g.temperatures.push_back(w[3 + j].r);
    for (int64_t i = 0; i < np; ++i) g.pressures.push_back(w[3 + nt + i].r);
    return g;
}

// The range a grid spans (an empty grid spans nothing).
struct GridBounds {
    double tlo = 0.0, thi = 0.0, plo = 0.0, phi = 0.0;   // K, Pa
};
GridBounds bounds(const PropertyGrid& g) {
    if (g.pressures.empty() || g.temperatures.empty()) return {};
    const auto [tlo, thi] = std::minmax_element(g.temperatures.begin(), g.temperatures.end());
    const auto [plo, phi] = std::minmax_element(g.pressures.begin(), g.pressures.end());
    return {*tlo, *thi, *plo, *phi};
}

PropertyOutcome property_outcome(const PropertyOptions& po, int64_t ktbws, const std::vector<std::string>& messages) {
    namespace table = pip::table;
    PropertyOutcome o;
    o.saved_table = ktbws;
    if (po.model != PropertyModel::Tables) return o;
    o.tables = pip::fkeys2(pip::IMODEL) == pip::MODEL_TABLES;
    if (!o.tables) {
        o.abandoned = po.saved_table && *po.saved_table < 1 ? "no saved table was given" : abandon_reason(messages);
        return o;
    }
    o.reloaded = po.saved_table.has_value();
    o.single_component = pip::fkeys2(pip::KSING) == 1;
    const table::Counts n = table::counts();
    for (int i = 1; i <= n.np; ++i) o.grid.pressures.push_back(table::parray(i) * pip::units::PA_PER_PSI);
    for (int j = 1; j <= n.nt; ++j) o.grid.temperatures.push_back(pip::units::kelvin_from_degf(table::tarray(j)));
    return o;
}

}  // namespace

FlashSettings flash_settings(const SegmentCase& c) {
    FlashSettings s;
    switch (c.fluid.phases) {
        case PhaseModel::VapourLiquid: s.nphase = 2; s.kphase = 1; break;
        case PhaseModel::Vapour: s.nphase = 1; s.kphase = 1; break;
        case PhaseModel::Liquid: s.nphase = 1; s.kphase = 2; break;
        case PhaseModel::ThreePhase: s.nphase = 3; s.kphase = 1; break;
        case PhaseModel::FreeWater: s.nphase = 12; s.kphase = 1; break;
    }
    s.maxit = c.method.flash_iterations;
    s.tol = c.method.flash_tolerance;
    s.warm_start = false;
    return s;
}

// ---- Method keys --------------------------------------------------------------------------

constexpr ProfileColumnInfo kProfileColumns[] = {
    {"distance", "distance from the inlet", "m", &ProfileRow::distance},
    // The engine's seventeen columns, in its order.
    {"temperature", "temperature", "K", &ProfileRow::temperature},
    {"pressure", "pressure", "Pa", &ProfileRow::pressure},
    {"enthalpy", "mixture enthalpy", "J/kg", &ProfileRow::enthalpy},
    {"density", "mixture density", "kg/m3", &ProfileRow::density},
    {"heat_flow", "heat flow per length", "W/m", &ProfileRow::heat_flow},
    {"vapour_volume_fraction", "vapour volume fraction", "-", &ProfileRow::vapour_fraction},
    {"liquid_volume_fraction", "liquid volume fraction", "-", &ProfileRow::liquid_fraction},
    {"reynolds", "Reynolds number", "-", &ProfileRow::reynolds},
    {"friction_factor", "friction factor", "-", &ProfileRow::friction_factor},
    {"velocity", "mixture velocity", "m/s", &ProfileRow::velocity},
    {"holdup", "liquid holdup", "-", &ProfileRow::holdup},
    {"ambient_temperature", "ambient temperature", "K", &ProfileRow::ambient_temperature},
    {"erosional_velocity", "erosional velocity", "m/s", &ProfileRow::erosional_velocity},
    {"liquid_velocity", "liquid velocity", "m/s", &ProfileRow::liquid_velocity},
    {"vapour_velocity", "vapour velocity", "m/s", &ProfileRow::vapour_velocity},
    {"liquid_mass_flow", "liquid mass flow", "kg/s", &ProfileRow::liquid_mass_flow},
    {"vapour_mass_flow", "vapour mass flow", "kg/s", &ProfileRow::vapour_mass_flow},
    // The further ones.
    {"elevation", "elevation", "m", &ProfileRow::elevation},
    {"sonic_velocity", "sonic velocity", "m/s", &ProfileRow::sonic_velocity},
    {"mach", "Mach number", "-", &ProfileRow::mach},
    {"gradient_friction", "frictional pressure gradient", "Pa/m", &ProfileRow::gradient_friction},
    {"gradient_elevation", "elevation pressure gradient", "Pa/m", &ProfileRow::gradient_elevation},
    {"gradient_acceleration", "acceleration pressure gradient", "Pa/m", &ProfileRow::gradient_acceleration},
    {"regime", "flow-regime code", "-", &ProfileRow::regime},
    {"mass_quality", "vapour mass fraction", "-", &ProfileRow::mass_quality},
};
static_assert(std::size(kProfileColumns) == 26);

std::span<const ProfileColumnInfo> profile_columns() { return kProfileColumns; }

PropertyGrid automatic_grid(const SegmentCase& c) {
    namespace th = thermo;
    PropertyGrid g;
    const double p0 = c.known.pressure;
    const bool inlet_known = c.known.end == KnownEnd::Inlet;
    const double plo = std::max(th::kPressureMin, inlet_known ? 0.5 * p0 : 0.95 * p0);
    const double phi = std::min(th::kPressureMax, inlet_known ? 1.05 * p0 : 2.0 * p0);
    for (int k = 0; k < kMaxTablePressures; ++k)
        g.pressures.push_back(plo * std::pow(phi / plo, static_cast<double>(k) / (kMaxTablePressures - 1)));

    double tlo = c.known.temperature, thi = c.known.temperature, below = 5.0;
    int nt = 3;
    if (c.thermal.mode == ThermalMode::EndTemperature) {
        tlo = std::min(tlo, c.thermal.end_temperature);
        thi = std::max(thi, c.thermal.end_temperature);
        nt = 6;
    } else if (c.thermal.mode == ThermalMode::EnergyBalance) {
        tlo = std::min({tlo, c.thermal.ambient_inlet, c.thermal.ambient_outlet});
        thi = std::max({thi, c.thermal.ambient_inlet, c.thermal.ambient_outlet});
        below = 15.0;
        nt = kMaxTableTemperatures;
    }
    tlo = std::max(th::kTemperatureMin, tlo - below);
    thi = std::min(th::kTemperatureMax, thi + 5.0);
    for (int k = 0; k < nt; ++k) g.temperatures.push_back(tlo + (thi - tlo) * k / (nt - 1));
    return g;
}

bool release_table(int64_t saved_table) { return saved_table > 0 && KRN_ATFREE(&saved_table) == 0; }

int profile_points(const MethodOptions& m) {
    if (m.equation) return 0;
    if (m.profile_points) return *m.profile_points;
    return m.integrator == Integrator::HostOde ? kDefaultProfilePoints : kDefaultHammingPoints;
}

std::span<const MethodKey> holdup_methods() { return pip::kHoldupMethods; }
std::span<const MethodKey> pressure_drop_methods() { return pip::kPressureDropMethods; }
std::optional<int> holdup_key(std::string_view name) { return key_of(pip::kHoldupMethods, name); }
std::optional<int> pressure_drop_key(std::string_view name) { return key_of(pip::kPressureDropMethods, name); }
std::span<const MethodKey> segment_methods() { return pip::kSegmentMethods; }
std::optional<int> segment_method_key(std::string_view name) { return key_of(pip::kSegmentMethods, name); }
std::string_view holdup_description(int key) { return description_of(pip::kHoldupMethods, key); }
std::string_view pressure_drop_description(int key) { return description_of(pip::kPressureDropMethods, key); }

// ---- Words ------------------------------------------------------------------------------

std::string_view regime_name(int code) { return pip::regime_name(code); }

std::string error_text(int64_t ierr) {
    switch (ierr) {
        case pip::ERR_NONE: return "calculated";
        case pip::ist::LEFT_INTERVAL: return "the integration left the length of the pipe";
        case pip::ist::BISECTION_LIMIT:
            return "more than 10 bisections or 200000 steps of the pipe are needed for the accuracy asked for, or "
                   "the first step was zero, below 1e-5 of the length, or of the wrong sign";
        case pip::ist::ZERO_PRESSURE: return "a pressure of zero or less was reached along the pipe";
        case pip::ERR_PROPERTIES: return "the fluid properties could not be evaluated";
        case pip::ist::GRADIENT_FAILURE: return "the pressure-gradient correlation failed";
        case pip::ERR_ACCELERATION: return "the acceleration pressure-drop estimate is not valid at these conditions "
                       "(the results are not stored)";
        case pip::ist::INTERRUPTED: return "interrupted";
        case pip::ERR_MDOT: return "the mass flow is zero or negative";
        case pip::ERR_PRESSURES: return "both end pressures are zero or negative";
        case pip::ERR_TEMPERATURES: return "both end temperatures are below absolute zero";
        case pip::ERR_DXINIT: return "the initial integration step is out of range";
        case pip::ERR_INTERR: return "the allowable integration error is out of range";
        case pip::ERR_MINERR: return "the minimum integration error is out of range";
        case pip::ERR_EFFCY: return "the pipe efficiency is out of range";
        case pip::ERR_AREA: return "the flow area is zero";
        case pip::ERR_RELRUF: return "the roughness is negative";
        case pip::ERR_CLOSED_FORM: return "the closed-form equation gave no result (its message says why)";
        case pip::ERR_SINGLE_COMPONENT: return "a single-component fluid needs the thermal option or one phase";
        case pip::ERR_IDIR: return "the calculation direction is out of range";
        case pip::ERR_CLOSED_FORM_THERMAL: return "the thermal option cannot be used with a closed-form method";
        case pip::ERR_NOT_AVAILABLE: return "the method asked for is not available in this engine";
        case pip::ERR_SINGL1: return "the closed-form method key is out of range";
        case pip::ERR_LENGTH: return "the pipe length is zero or negative";
        case pip::ERR_FITTING_DATA: return "the data of the fittings are out of range";
        case pip::ERR_LOW_PRESSURE: return "the host ODE solver failed at a pressure near zero";
        case pip::ERR_SONIC: return "the stream velocity reached the sonic velocity (bypassed at the known end, or choked)";
        case pip::ERR_INTERRUPTED: return "interrupted";
        default:
            if (ierr < 0) return "the host ODE solver failed (code " + std::to_string(ierr) + ")";
            return "failed (error code " + std::to_string(ierr) + ")";
    }
}

std::string status_text(int64_t istat, int64_t ierr) {
    if (ierr > 0 && istat == -ierr) return "error " + std::to_string(ierr) + ": " + error_text(ierr);
    if (ierr < 0 && ierr != pip::ERR_INTERRUPTED && istat == ierr - 100)
        return "error " + std::to_string(ierr) + ": " + error_text(ierr);
    switch (istat) {
        case pip::kdg::NOTHING: return "nothing to report";
        case pip::kdg::INTERRUPTED: return "interrupted";
        case pip::kdg::FLASH_WARNING: return "a flash finished with a warning";
        case pip::kdg::FLASH_FAILED: return "a flash failed and the calculation went on past it (see the messages)";
        case pip::kdg::HOST_FAILURE:
            return "a host service failed at a point and the calculation went on without its value (see the messages)";
        case pip::kdg::ACCELERATION_JUMP:
            return "the acceleration part changed by more than a factor of 100 between two points (see the messages)";
        case pip::kdg::ONE_PHASE_FORCED: return "single component: calculated with one phase";
        case pip::kdg::ZERO_LENGTH: return "zero or negative length";
        case pip::kdg::ORIFICE_REYNOLDS: return "orifice: the Reynolds number is below 10 000, outside the orifice formula";
        case pip::kdg::ORIFICE_RATIO: return "orifice: the orifice/pipe area ratio is 0.75 or more, outside the orifice formula";
        case pip::kdg::ORIFICE_THICK: return "orifice: the plate is 60 % of the orifice diameter or thicker, outside the orifice formula";
        case pip::kdg::VELOCITY_OUTSIDE_MAP: return "superficial velocities outside the range of the flow-regime map";
        case pip::kdg::ESTIMATES_DISAGREE:
            return "the two constant-gradient estimates differ by more than the tolerance";
        case pip::kdg::NEGATIVE_ESTIMATE: return "a constant-gradient estimate of the pressure is negative";
        default: return "status " + std::to_string(istat);
    }
}

// ---- The run --------------------------------------------------------------------------

namespace {

// The fluid of the last run stays installed: building a fluid and installing it costs more than
// the equation of a closed-form segment. A run whose fluid has the same components, mole
// fractions and interaction parameters (to the bit) takes it over, started afresh as a new
// installation would be, so that no run depends on the one before (no warm start from its
// flashes). Kept and read only while the engine is claimed.
struct KeptFluid {
    SegmentFluid definition;   // its phase model is not part of the fluid
    std::optional<Fluid> fluid;
};

KeptFluid& kept_fluid() {
    static KeptFluid k;
    return k;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_fluid(const SegmentFluid& a, const SegmentFluid& b) {
    auto same_parameter = [](const InteractionParameter& x, const InteractionParameter& y) {
        return x.a == y.a && x.b == y.b && same_bits(x.kij, y.kij);
    };
    return a.components == b.components &&
           std::equal(a.mole_fractions.begin(), a.mole_fractions.end(), b.mole_fractions.begin(),
                      b.mole_fractions.end(), same_bits) &&
           std::equal(a.interactions.begin(), a.interactions.end(), b.interactions.begin(),
                      b.interactions.end(), same_parameter);
}

Result<Fluid> case_fluid(const SegmentFluid& def) {
    KeptFluid& k = kept_fluid();
    if (k.fluid && k.fluid->installed() && same_fluid(k.definition, def) && services::restart_fluid())
        return *k.fluid;
    k.fluid.reset();
    Result<Fluid> fluid = Fluid::define(std::span<const std::string>(def.components),
                                        std::span<const double>(def.mole_fractions),
                                        std::span<const InteractionParameter>(def.interactions));
    if (!fluid) return fluid;
    k.definition = def;
    k.fluid = *fluid;
    return fluid;
}

}  // namespace

bool reset_process() {
    const EngineClaim claim;
    if (!claim) return false;
    pip::reset_engine_state();
    reset_host();
    return true;
}

Result<SegmentResult> run_segment(const SegmentCase& c) {
    const EngineClaim claim;
    if (!claim) return Result<SegmentResult>::failure(std::string(kEngineBusy));
    if (Status s = check_segment_case(c); !s) return s;

    // Everything the host and the engine report from here on belongs to the result.
    SegmentResult r;
    Capture capture(r);

    Result<Fluid> fluid = case_fluid(c.fluid);
    if (!fluid) return Result<SegmentResult>::failure(fluid.error());

    const FlashSettings settings = flash_settings(c);
    Result<Stream> known = Stream::at_tp(*fluid, c.known.flow, c.known.basis, c.known.temperature,
                                         c.known.pressure, settings);
    if (!known)
        return Result<SegmentResult>::failure("the known end cannot be flashed at " + number(c.known.pressure) +
                                              " Pa and " + number(c.known.temperature) + " K: " + known.error());
    if (c.known.enthalpy) {
        if (Status s = known->flash_ph(c.known.pressure, *c.known.enthalpy); !s)
            return Result<SegmentResult>::failure("the known end cannot be flashed at " + number(c.known.pressure) +
                                                  " Pa and " + number(*c.known.enthalpy) + " J/kg: " + s.message());
    }

    const double rmiss = pip::host::real_missing();
    const int64_t imiss = pip::host::int_missing();
    auto real_or_missing = [&](const std::optional<double>& v) { return v ? *v : rmiss; };
    auto int_or_missing = [&](const std::optional<int>& v) { return v ? static_cast<int64_t>(*v) : imiss; };

    r.known_end = c.known.end;
    const bool inlet_known = c.known.end == KnownEnd::Inlet;
    const int nc = fluid->size();

    // Stream vectors: the known one, and the other end starting as its copy.
    std::vector<double> svin(known->vector().begin(), known->vector().end());
    std::vector<double> svout = svin;
    int64_t nsvec = static_cast<int64_t>(svin.size());

    // Host words and work areas the entry hands on. Every pass-through word gets a zeroed
    // block of its own, so that no routine behind the entry reads beyond what it was given.
    constexpr size_t kBlock = 64;
    enum PassWord { W3, W4, W5, W46, W47, W77, W85 = W77 + 8, W104 = W85 + 8, W105, W106, W110, kPassWords };
    std::vector<PIP_WORD> pass(kPassWords * kBlock, PIP_WORD{.i = 0});
    auto pw = [&](int k) { return pass.data() + static_cast<size_t>(k) * kBlock; };
    std::vector<double> scratch(16 * kBlock, 0.0);
    auto sw = [&](int k) { return scratch.data() + static_cast<size_t>(k) * kBlock; };
    // The 17 profile arrays, NPOINTS elements each, and the two stream-report arrays of the
    // profile points (arguments 101 and 102), at least a block each. A point the engine does not
    // write stays NaN.
    int64_t npoints = profile_points(c.method);
    const size_t nprofile = static_cast<size_t>(std::max<int64_t>(npoints, 1));
    std::vector<double> profile((pip::kProfileColumns + pip::kProfileExtras) * nprofile, kNaN);
    auto prof = [&](int k) { return profile.data() + nprofile * static_cast<size_t>(k); };
    auto extra = [&](pip::ProfileExtra k) { return prof(pip::kProfileColumns + k - 1); };
    const size_t nreport = std::max(kBlock, static_cast<size_t>(npoints));
    std::vector<double> report1(nreport, 0.0), report2(nreport, 0.0);

    int64_t hctx = 0;
    int64_t kdgrec[16] = {};
    kdgrec[0] = c.method.message_level;
    kdgrec[4] = pip::kdg::NOTHING;
    int64_t kopset[KOPSET_WORDS] = {pip::host::METHOD_EOS, 0, 0, 0, pip::host::METHOD_WATER, 0};
    double diam = c.pipe.diameter;
    double diamo = c.pipe.inner_pipe_diameter.value_or(0.0);
    double rough = real_or_missing(c.pipe.roughness);
    double plen = c.pipe.length;
    double angle = c.pipe.inclination;
    double angreg = c.pipe.inclination;
    const bool energy = c.thermal.mode == ThermalMode::EnergyBalance;
    int64_t ktherm = energy ? 1 : 0;
    double tambi = energy ? c.thermal.ambient_inlet : c.known.temperature;
    double tambo = energy ? c.thermal.ambient_outlet : c.known.temperature;
    double uhtc = energy ? c.thermal.u : 0.0;
    double qadd = energy ? c.thermal.heat_added : 0.0;
    // The calculated end's temperature: given, equal to the known one, or a starting guess.
    double tcalc = c.thermal.mode == ThermalMode::EndTemperature ? c.thermal.end_temperature : c.known.temperature;
    int64_t nphase = settings.nphase, kphase = settings.kphase, maxit = settings.maxit;
    double fltol = settings.tol;
    int64_t idir = inlet_known ? 1 : -1;
    int64_t desc1 = 0, desc2 = 0, desc3 = 0;
    int64_t kinteg = c.method.integrator == Integrator::Hamming ? 1 : 0;
    int64_t odeopt = imiss;
    double odetol = real_or_missing(c.method.ode_tolerance);
    double odefac = real_or_missing(c.method.ode_step_factor);
    int64_t hldkey = int_or_missing(c.method.holdup_key);
    int64_t dpmkey = int_or_missing(c.method.pressure_drop_key);
    int64_t ierr = 0;
    // The property tables: built on the case's grid (or the automatic one), or reloaded.
    const PropertyOptions& po = c.properties;
    const bool tables = po.model == PropertyModel::Tables;
    const bool reload = tables && po.saved_table.has_value();
    PropertyGrid grid;
    if (tables && !reload) grid = po.grid ? *po.grid : automatic_grid(c);
    // The same request reaches the relief-line entry of a pipe with fittings as its table state
    // (build, or reuse a saved table), with the entry's management of the table on.
    int64_t ktable = !tables ? 0 : reload ? int64_t{pip::TABLE_RELOAD} : int64_t{pip::TABLE_BUILD};
    static_assert(int64_t{pip::TABLE_BUILD} == int64_t{pip::TABLE_STATE_BUILD} &&
                  int64_t{pip::TABLE_RELOAD} == int64_t{pip::TABLE_STATE_REUSE});
    int64_t ktbws = reload ? *po.saved_table : 0;
    int64_t ntp = static_cast<int64_t>(grid.pressures.size()), ntt = static_cast<int64_t>(grid.temperatures.size());
    std::vector<double> tbpres(std::max(grid.pressures.size(), kBlock), 0.0);
    std::vector<double> tbtemp(std::max(grid.temperatures.size(), kBlock), 0.0);
    std::copy(grid.pressures.begin(), grid.pressures.end(), tbpres.begin());
    std::copy(grid.temperatures.begin(), grid.temperatures.end(), tbtemp.begin());
    int64_t kreprt = c.method.report_warnings ? 1 : 0;
    int64_t nprof = 0, kchoke = c.method.continue_past_choke ? 1 : 0;
    int64_t ksonic = 1;
    double dxini = real_or_missing(c.method.initial_step);
    double stpmax = rmiss;
    double ceros = real_or_missing(c.method.erosional_constant);
    int64_t lreslt = -1;
    double effcy = real_or_missing(c.pipe.efficiency);
    int64_t kmeth = c.method.equation.value_or(pip::as_word(pip::SegmentMethodKey::Integrate));
    double dptol = real_or_missing(c.method.estimate_tolerance);
    int64_t kstore = 1;
    double result[17];   // word 17: the equivalent length of a pipe with fittings
    std::fill(std::begin(result), std::end(result), kNaN);
    int64_t istat = 0;
    int64_t kwsin = imiss, kwsout = imiss;
    double dpelev = 0.0;
    double pode = rmiss, tode = rmiss, hode = rmiss;
    double bbopts[10] = {-9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, 1.0};

    // The choke record starts missing: only an integration that records a choke fills it.
    PIP_WORD* choke_record = pw(W110);
    for (int k = 0; k < 10; ++k) choke_record[k].r = rmiss;
    pip::integration_state().ode = pip::HostOdeSummary{};

    pip::host::stwork_r(pip::host::stw::HLSLOT) = 0.0;
    pip::host::stwork_r(pip::host::stw::HLVSLOT) = 0.0;
    // An interrupt the application raised before the run is the engine's to honour: it is left
    // raised.
    kernel::reset_repeat_counts();
    // A pipe with fittings on tables: the range of its tables, and whether the known end lies
    // inside it.
    const PropertyGrid table_grid = reload && !c.fittings.empty() ? saved_table_grid(ktbws) : grid;
    const GridBounds rg = bounds(table_grid);
    bool known_inside = true;
    {
        GlobalWordHold level(pip::host::MSGLEVEL, c.method.message_level);
        ProfileExtensionHold extension(npoints > 0 ? extra(pip::PRX_POSITION) : nullptr, nprofile,
                                       c.method.integrator == Integrator::Hamming);
        if (!c.fittings.empty()) {
            // The relief-line entry: the pipe and its fittings as the fittings and geometry
            // vectors; the calculated end's temperature (given, or the guess) is read from its
            // stream vector; the correlation keys are the same for every inclination class.
            ReliefVectors v = relief_vectors(c.fittings, diam).vectors;
            auto g = [&](int n) -> double& { return v.geometry[static_cast<size_t>(n - 1)]; };
            g(pip::RG_DIAM) = diam;
            g(pip::RG_LENGTH) = plen;
            g(pip::RG_ELEV) = plen * std::sin(angle);
            g(pip::RG_TAMBIN) = tambi;
            g(pip::RG_TAMBOT) = tambo;
            g(pip::RG_U) = uhtc;
            g(pip::RG_ROUGH) = rough;
            (inlet_known ? svout : svin)[static_cast<size_t>(nc + sv::TEMP - 1)] = tcalc;
            PIP_PRSCMN[12].i = ksonic;  // the sonic-velocity option of the relief-line entry
            double incl = angle, d_adjacent = rmiss;
            double margins[4] = {0.1, 0.2, 0.1, 0.2};
            // Tables: the entry's own management with the grid given (no range learnt from
            // earlier calls); its range is the grid's, of the saved table when one is reused,
            // and the entry uses the table only while the known end lies inside it.
            int64_t zero = 0, kwctl[2] = {imiss, imiss}, slice = static_cast<int64_t>(kBlock / 2);
            int64_t ktbmgt = tables ? 1 : 0, kgrid = tables ? 1 : 0;
            double range[4] = {rg.tlo, rg.thi, rg.plo, rg.phi};
            known_inside = known->temperature() >= rg.tlo && known->temperature() <= rg.thi &&
                           known->pressure() >= rg.plo && known->pressure() <= rg.phi;
            int64_t dpmkeys[4] = {dpmkey, dpmkey, dpmkey, dpmkey}, hldkeys[4] = {hldkey, hldkey, hldkey, hldkey};
            PIP_PRSPIP(&hctx, kdgrec, pw(W3), pw(W4), pw(W5), kopset, svin.data(), svout.data(), &ktherm, &nphase,
                       &kphase, &maxit, &fltol, &desc1, &desc2, &desc3, v.fittings.data(), &v.count_switch,
                       v.geometry.data(), pw(W46), &incl, &nsvec, &ierr, &d_adjacent, &d_adjacent, &zero, &zero,
                       &range[0], &range[1], &range[2], &range[3], &ktbws, &ktbmgt, &ktable, &ntt, &ntp, dpmkeys,
                       hldkeys, &kreprt, sw(4), &slice, sw(5), &slice, kwctl, &margins[0], &margins[1], &margins[2],
                       &margins[3], &dxini, &stpmax, &odetol, &odeopt, &kgrid, tbtemp.data(), tbpres.data(), &idir, &qadd,
                       &npoints,
                       prof(0), prof(1), prof(2), prof(3), prof(4), prof(5), prof(6), prof(7), prof(8), prof(9),
                       prof(10), prof(11), prof(12), prof(13), prof(14), prof(15), prof(16), &ceros, &lreslt, &effcy,
                       &kmeth, &dptol, &kstore, result, pw(W77), pw(W77 + 1), pw(W77 + 2), pw(W77 + 3), pw(W77 + 4),
                       pw(W77 + 5), pw(W77 + 6), pw(W77 + 7), pw(W85), pw(W85 + 1), pw(W85 + 2), pw(W85 + 3),
                       pw(W85 + 4), pw(W85 + 5), pw(W85 + 6), pw(W85 + 7), &istat, &kchoke, &dpelev, report1.data(),
                       report2.data(), pw(W104), pw(W105), pw(W106), &pode, &tode, &hode, pw(W110), bbopts);
        } else {
            PIP_PIPCAL(&hctx, kdgrec, pw(W3), pw(W4), pw(W5), kopset, svin.data(), svout.data(), &diam, &diamo, &rough,
                       &plen, &angle, &ktherm, &tambi, &tambo, &uhtc, &tcalc, &nphase, &kphase, &maxit, &fltol, &idir,
                       &desc1, &desc2, &desc3, &kinteg, &odeopt, &odetol, &odefac, &hldkey, &dpmkey, &nsvec, &ierr,
                       &ktable, &ktbws, &ntp, &ntt, tbtemp.data(), tbpres.data(), &kreprt, sw(2), sw(3), &nprof, &kchoke, pw(W46),
                       pw(W47), &ksonic, &dxini, &stpmax, &npoints, prof(0), prof(1), prof(2), prof(3), prof(4),
                       prof(5), prof(6), prof(7), prof(8), prof(9), prof(10), prof(11), prof(12), prof(13), prof(14),
                       prof(15), prof(16), &ceros, &lreslt, &effcy, &kmeth, &dptol, &qadd, &kstore, result, pw(W77),
                       pw(W77 + 1), pw(W77 + 2), pw(W77 + 3), pw(W77 + 4), pw(W77 + 5), pw(W77 + 6), pw(W77 + 7),
                       pw(W85), pw(W85 + 1), pw(W85 + 2), pw(W85 + 3), pw(W85 + 4), pw(W85 + 5), pw(W85 + 6),
                       pw(W85 + 7), &istat, &kwsin, sw(4), sw(5), &kwsout, sw(6), sw(7), &dpelev, report1.data(), report2.data(),
                       &angreg, pw(W104), pw(W105), pw(W106), &pode, &tode, &hode, pw(W110), bbopts);
        }
    }

    r.ierr = ierr;
    r.istat = istat;
    r.stored = ierr == 0;
    r.mass_flow = known->mass_flow();
    std::copy(result, result + r.result_words.size(), r.result_words.begin());
    // A pipe with fittings is integrated along its equivalent length.
    if (!c.fittings.empty() && std::isfinite(result[16])) r.equivalent_length = result[16];
    const double line_length = r.equivalent_length.value_or(c.pipe.length);

    EndResult& known_end = inlet_known ? r.inlet : r.outlet;
    EndResult& calc_end = inlet_known ? r.outlet : r.inlet;
    known_end = nothing();
    calc_end = nothing();
    read_state(inlet_known ? svin : svout, nc, known_end);
    if (r.stored) {
        read_state(inlet_known ? svout : svin, nc, calc_end);
        read_end_results(result, r.inlet);
        read_end_results(result + 6, r.outlet);
        r.dp_friction = result[12];
        r.dp_elevation = result[13];
        r.dp_acceleration = result[14];
        r.dp_total = result[15];
        r.holdup = pip::host::stwork_r(pip::host::stw::HLSLOT);
        r.liquid_volume = pip::host::stwork_r(pip::host::stw::HLVSLOT);
        // The equivalent segment of a pipe with fittings holds its liquid over the equivalent
        // length; the real pipe holds the same profile over its own length.
        if (r.equivalent_length && *r.equivalent_length > 0.0)
            *r.liquid_volume *= c.pipe.length / *r.equivalent_length;
        using Key = pip::SegmentMethodKey;
        const int64_t method = c.method.equation.value_or(pip::as_word(Key::Integrate));
        if (method != pip::as_word(Key::Integrate) && method != pip::as_word(Key::Smith)) {
            r.liquid_volume.reset();
            if (method != pip::as_word(Key::ConstantGradient)) r.holdup = kNaN;
        }
    } else {
        r.dp_friction = r.dp_elevation = r.dp_acceleration = r.dp_total = kNaN;
        r.holdup = kNaN;
    }

    // The profile, inlet to outlet (an upstream calculation fills the arrays from the outlet
    // end): the equally spaced points of the host ODE solver, both ends included, or the
    // accepted points of the Hamming integrator, each at the position the engine gives it.
    // Points the engine did not reach are left out. A quantity the engine could not evaluate
    // holds the missing marker.
    auto read_row = [&](const double* column_words, size_t stride, ProfileRow& row) {
        for (int col = 0; col < pip::kProfileColumns; ++col) {
            const double v = column_words[static_cast<size_t>(col) * stride];
            row.*kProfileColumns[col + 1].member = std::fabs(v) >= rmiss ? kNaN : v;
        }
    };
    // The quantities that follow from the others.
    // A pipe with fittings rises along its equivalent length by the real pipe's rise.
    const double rise_per_length = r.equivalent_length && *r.equivalent_length > 0.0
                                       ? c.pipe.length * std::sin(c.pipe.inclination) / *r.equivalent_length
                                       : std::sin(c.pipe.inclination);
    auto derived = [&](ProfileRow& row) {
        row.elevation = row.distance * rise_per_length;
        row.mach = row.sonic_velocity > 0.0 ? row.velocity / row.sonic_velocity : kNaN;
        const double w = row.liquid_mass_flow + row.vapour_mass_flow;
        row.mass_quality = w > 0.0 ? row.vapour_mass_flow / w : kNaN;
    };
    const int64_t points_recorded = std::clamp<int64_t>(pip::integration_state().extension.recorded, 0, npoints);
    const int64_t first = inlet_known ? 0 : npoints - points_recorded;
    const int64_t last = inlet_known ? points_recorded : npoints;
    r.profile_truncated = kinteg != 0 && npoints > 0 && points_recorded >= npoints;
    for (int64_t i = first; i < last; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!std::isfinite(prof(1)[k])) continue;
        ProfileRow row;
        if (kinteg == 0 || !c.fittings.empty()) {
            row.distance = npoints > 1 ? line_length * static_cast<double>(i) / static_cast<double>(npoints - 1) : 0.0;
        } else {
            // The Hamming integrator ends within a tenth of a step (or 0.1 ft) of the far end.
            const double at = std::clamp(extra(pip::PRX_POSITION)[k], 0.0, c.pipe.length);
            row.distance = at > c.pipe.length * (1.0 - 1e-6) ? c.pipe.length : at < c.pipe.length * 1e-6 ? 0.0 : at;
        }
        read_row(prof(0) + k, nprofile, row);
        auto value = [&](pip::ProfileExtra e) {
            const double v = extra(e)[k];
            return std::fabs(v) >= rmiss ? kNaN : v;
        };
        row.sonic_velocity = value(pip::PRX_SONIC);
        row.gradient_friction = value(pip::PRX_DPFRIC);
        row.gradient_elevation = value(pip::PRX_DPELEV);
        row.gradient_acceleration = value(pip::PRX_DPACC);
        const double code = value(pip::PRX_REGIME);
        row.regime = std::isfinite(code) && code > 0.0 ? std::round(code) : kNaN;
        derived(row);
        r.profile.push_back(row);
    }

    // What the host ODE integration met on its way: where it ended short of the far end (the
    // position its messages give), and the choke (or the sonic known end that the entry
    // bypassed), which also joins the profile as a row of its own at its position.
    const pip::HostOdeSummary& ode_summary = pip::integration_state().ode;
    constexpr double M_PER_FT = pip::units::M_PER_FT;
    auto metres = [&](double x_ft) {   // a position along the pipe, as the same fraction of its length
        return ode_summary.length > 0.0 ? x_ft / ode_summary.length * line_length : x_ft * M_PER_FT;
    };
    if (ode_summary.ended_early) r.stopped_at = metres(ode_summary.end_x);
    if (ode_summary.choked) {
        ProfileRow row;
        row.choke = true;
        row.distance = metres(ode_summary.choke_x);
        read_row(ode_summary.choke_row, 1, row);
        // The gradient there: the evaluation that found the choke.
        const pip::GradientState& at_choke = pip::integration_state().fct;
        row.sonic_velocity = ode_summary.choke_sonic * M_PER_FT;
        row.gradient_friction = at_choke.dpfric * pip::units::PAM_PER_PSIFT;
        row.gradient_elevation = at_choke.dpel * pip::units::PAM_PER_PSIFT;
        row.gradient_acceleration = at_choke.dpacc * pip::units::PAM_PER_PSIFT;
        row.regime = at_choke.regime > 0.0 ? std::round(at_choke.regime) : kNaN;
        derived(row);
        ChokePoint cp;
        cp.position = row.distance;
        cp.at_known_end = ode_summary.choked_at_known_end;
        cp.mach = ode_summary.choke_mach;
        cp.pressure = row.pressure;
        cp.temperature = row.temperature;
        cp.enthalpy = row.enthalpy;
        cp.density = row.density;
        cp.velocity = row.velocity;
        cp.sonic_velocity = ode_summary.choke_sonic * M_PER_FT;
        cp.erosional_velocity = row.erosional_velocity;
        cp.reynolds = row.reynolds;
        cp.liquid_fraction = row.liquid_fraction;
        cp.gas_fraction = 1.0 - row.liquid_fraction;
        const bool recorded = choke_record[0].r == 12.0;
        cp.dp_friction = recorded ? choke_record[6].r : kNaN;
        cp.dp_elevation = recorded ? choke_record[7].r : kNaN;
        cp.dp_acceleration = recorded ? choke_record[8].r : kNaN;
        cp.dp_total = recorded ? choke_record[9].r : kNaN;
        r.choke = cp;
        // A row of the profile the integration recorded (none for a known end that the entry
        // bypassed, or for a run without profile points).
        const auto at = std::upper_bound(r.profile.begin(), r.profile.end(), row.distance,
                                         [](double d, const ProfileRow& p) { return d < p.distance; });
        if (!r.profile.empty()) r.profile.insert(at, row);
    }

    // A table built for this run alone is not left in the host's workspace.
    if (tables && !reload && !po.keep_table && ktbws > 0) {
        release_table(ktbws);
        ktbws = 0;
    }
    r.properties = property_outcome(po, ktbws, r.messages);
    if (tables && !c.fittings.empty() && !r.properties.tables && !known_inside) {
        if (table_grid.pressures.empty())
            r.properties.abandoned = "no saved table was given (host workspace holds no table under " +
                                     std::to_string(*po.saved_table) + ")";
        else
            r.properties.abandoned = "the known end, " + number(known->pressure() / 1e5) + " bar and " +
                                     number(known->temperature()) + " K, lies outside the tables' range (" +
                                     number(rg.plo / 1e5) + " to " + number(rg.phi / 1e5) + " bar, " +
                                     number(rg.tlo) + " to " + number(rg.thi) +
                                     " K), and a pipe with fittings uses its tables only inside it";
    }

    r.status_cell = kdgrec[4];
    r.status = error_text(ierr);
    if (ierr == pip::ERR_SONIC) {
        // The sonic check of the known end returns before any integration; the Mach limit of
        // the host ODE integration stops it along the pipe.
        if (r.choke && !r.choke->at_known_end)
            r.status = "choked: the Mach number reached 1 at " + number(r.choke->position) + " m from the inlet";
        else
            r.status = "bypassed: the stream velocity exceeds the sonic velocity" +
                       (r.choke ? " at the known end (" + number(r.choke->velocity) + " against " +
                                      number(r.choke->sonic_velocity) + " m/s)"
                                : std::string());
    }
    if (ierr == 0 && istat != pip::kdg::NOTHING) r.status += "; " + status_text(istat, ierr);
    if (ierr == 0 && r.status_cell != pip::kdg::NOTHING && r.status_cell != istat)
        r.status += "; " + status_text(r.status_cell, 0);
    return r;
}

}  // namespace refhost::app
