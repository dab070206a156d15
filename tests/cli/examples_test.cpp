// The three example cases through the segment API, checked against the physics: pressure-drop
// parts that add up to the pressure change, hydrostatic and Darcy-Weisbach values, heat
// balances of the energy equation, an upstream calculation that inverts the downstream one;
// and the failure paths of the API and the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/case_file.h"
#include "cli_fixture.h"
#include "json_reader.h"
#include "refhost/app/relief.h"
#include "refhost/app/segment.h"

namespace pipeseg::cli::testing {
namespace {

namespace app = refhost::app;

constexpr double kG = 9.80665;

std::optional<CaseFile> load(std::string_view name) {
    static const Units units;
    const CaseParse p = load_case(example(name).string(), units);
    if (!p) {
        ADD_FAILURE() << name << ": " << format_error(name, p.error);
        return std::nullopt;
    }
    return *p.value;
}

app::SegmentResult run_ok(const app::SegmentCase& c) {
    app::Result<app::SegmentResult> r = app::run_segment(c);
    EXPECT_TRUE(r) << r.error();
    if (!r) return {};
    EXPECT_TRUE(r->ok()) << r->status;
    EXPECT_TRUE(r->stored);
    for (const std::string& m : r->messages) ADD_FAILURE() << "unexpected message: " << m;
    return *r;
}

double area(const app::SegmentCase& c) { return std::numbers::pi / 4.0 * c.pipe.diameter * c.pipe.diameter; }

// Checks that hold for every calculated segment.
void common_checks(const app::SegmentCase& c, const app::SegmentResult& r) {
    // The parts add up to the total, and the total is the pressure change of the ends (the
    // parts are summed along the pipe by the trapezoid rule, the pressure by the integrator).
    EXPECT_NEAR(r.dp_friction + r.dp_elevation + r.dp_acceleration, r.dp_total, 1e-9 * std::fabs(r.dp_total));
    EXPECT_NEAR(r.inlet.pressure - r.outlet.pressure, r.dp_total, 0.01 * std::fabs(r.dp_total) + 50.0);
    EXPECT_GT(r.dp_friction, 0.0);
    // Continuity: rho v A is the mass flow at both ends.
    for (const app::EndResult* e : {&r.inlet, &r.outlet}) {
        EXPECT_NEAR(e->density * e->velocity * area(c), r.mass_flow, 0.005 * r.mass_flow);
        EXPECT_GT(e->erosional_velocity, 0.0);
        EXPECT_NEAR(e->liquid_fraction + e->gas_fraction, 1.0, 1e-12);
    }
}

// Heat lost to the surroundings, bounded by the end temperatures (the temperature falls
// monotonically towards the ambient along the pipe): U pi D L (T - Ta) at the outlet and at
// the inlet. The energy equation has no kinetic-energy term.
void heat_balance(const app::SegmentCase& c, const app::SegmentResult& r) {
    const double ta = c.thermal.ambient_inlet;
    const double perimeter_length = std::numbers::pi * c.pipe.diameter * c.pipe.length;
    const double rise = c.pipe.length * std::sin(c.pipe.inclination);
    const double lost = r.mass_flow * (r.inlet.enthalpy - r.outlet.enthalpy - kG * rise);
    const double lo = c.thermal.u * perimeter_length * (r.outlet.temperature - ta);
    const double hi = c.thermal.u * perimeter_length * (r.inlet.temperature - ta);
    EXPECT_GT(lost, lo - 0.02 * std::fabs(hi));
    EXPECT_LT(lost, hi + 0.02 * std::fabs(hi));
    EXPECT_GT(lost, 0.0);
}

TEST(Examples, GasTransmissionLine) {
    const auto cf = load("gas_transmission.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    EXPECT_DOUBLE_EQ(r.inlet.pressure, 70e5);
    const double drop = r.inlet.pressure - r.outlet.pressure;
    EXPECT_GT(drop, 5e5);
    EXPECT_LT(drop, 25e5);
    EXPECT_NEAR(r.dp_elevation, 0.0, 1e-6);
    // Cools towards the ground; the Joule-Thomson effect may take it a little below.
    EXPECT_LT(r.outlet.temperature, r.inlet.temperature - 10.0);
    EXPECT_GT(r.outlet.temperature, c.thermal.ambient_inlet - 8.0);
    EXPECT_GT(r.outlet.velocity, r.inlet.velocity);   // the gas expands
    for (const app::EndResult* e : {&r.inlet, &r.outlet}) {
        EXPECT_EQ(e->regime, 11);
        EXPECT_DOUBLE_EQ(e->vapour_fraction, 1.0);
        EXPECT_LT(e->velocity, e->erosional_velocity);
    }
    EXPECT_EQ(r.holdup, 0.0);
    ASSERT_TRUE(r.liquid_volume);
    EXPECT_EQ(*r.liquid_volume, 0.0);
    heat_balance(c, r);

    // The same line held at 40 degC: warmer gas is lighter and faster, so it loses more pressure.
    app::SegmentCase iso = c;
    iso.thermal.mode = app::ThermalMode::Isothermal;
    const app::SegmentResult ri = run_ok(iso);
    common_checks(iso, ri);
    EXPECT_NEAR(ri.outlet.temperature, ri.inlet.temperature, 1e-4);
    EXPECT_GT(ri.inlet.pressure - ri.outlet.pressure, drop);
}

// From the calculated outlet back to the inlet: the upstream calculation returns the inlet
// pressure the downstream one started from.
TEST(Examples, UpstreamCalculationInvertsTheDownstreamOne) {
    const auto cf = load("gas_transmission.toml");
    ASSERT_TRUE(cf);
    app::SegmentCase down = cf->segment;
    down.thermal.mode = app::ThermalMode::Isothermal;
    const app::SegmentResult d = run_ok(down);
    app::SegmentCase up = down;
    up.known.end = app::KnownEnd::Outlet;
    up.known.pressure = d.outlet.pressure;
    up.known.temperature = d.outlet.temperature;
    const app::SegmentResult u = run_ok(up);
    EXPECT_EQ(u.known_end, app::KnownEnd::Outlet);
    EXPECT_DOUBLE_EQ(u.outlet.pressure, d.outlet.pressure);
    EXPECT_NEAR(u.inlet.pressure, down.known.pressure, 0.002 * down.known.pressure);
    EXPECT_NEAR(u.dp_total, d.dp_total, 0.01 * d.dp_total);
}

TEST(Examples, CoolingWaterLine) {
    const auto cf = load("cooling_water.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    EXPECT_NEAR(r.outlet.temperature, r.inlet.temperature, 1e-4);
    EXPECT_EQ(r.inlet.regime, 10);
    EXPECT_EQ(r.outlet.regime, 10);
    EXPECT_EQ(r.holdup, 1.0);
    ASSERT_TRUE(r.liquid_volume);   // a full pipe
    EXPECT_NEAR(*r.liquid_volume, area(c) * c.pipe.length, 1e-6 * area(c) * c.pipe.length);
    const double rho = 0.5 * (r.inlet.density + r.outlet.density);
    const double rise = c.pipe.length * std::sin(c.pipe.inclination);
    EXPECT_NEAR(rise, 40.0, 1e-9);
    EXPECT_NEAR(r.dp_elevation, rho * kG * rise, 0.005 * rho * kG * rise);
    // Darcy-Weisbach with the Colebrook factor, solved here on its own.
    const double v = r.inlet.velocity;
    const double re = r.inlet.reynolds;
    const double rel = *c.pipe.roughness / c.pipe.diameter;
    double f = 0.02;
    for (int i = 0; i < 50; ++i) f = std::pow(-2.0 * std::log10(rel / 3.7 + 2.51 / (re * std::sqrt(f))), -2.0);
    const double dpf = f * c.pipe.length / c.pipe.diameter * rho * v * v / 2.0;
    EXPECT_NEAR(r.dp_friction, dpf, 0.02 * dpf);
    EXPECT_NEAR(r.dp_acceleration, 0.0, 1e-9 * r.dp_total);
}

TEST(Examples, SteamLineWithHeatLoss) {
    const auto cf = load("steam_line.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    ASSERT_EQ(c.thermal.mode, app::ThermalMode::EnergyBalance);
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    const double drop = r.inlet.pressure - r.outlet.pressure;
    EXPECT_GT(drop, 0.3e5);
    EXPECT_LT(drop, 4e5);
    EXPECT_LT(r.outlet.temperature, r.inlet.temperature);
    EXPECT_GT(r.outlet.temperature, r.inlet.temperature - 30.0);
    // Still superheated: the saturation temperature near 18 bar is about 481 K.
    EXPECT_GT(r.outlet.temperature, 500.0);
    EXPECT_DOUBLE_EQ(r.outlet.vapour_fraction, 1.0);
    EXPECT_EQ(r.outlet.regime, 11);
    EXPECT_GT(r.dp_elevation, 0.0);
    heat_balance(c, r);
}

// ---- Two-phase examples ----------------------------------------------------------------------

// Checks of a two-phase segment: both ends two-phase with a named regime, the liquid held up in
// the segment between none and a full pipe and consistent with the holdup at the calculated
// end; upward flow holds up more liquid than its share of the volume flow (the gas slips past
// it), so the elevation term is at least that of the no-slip mixture.
void two_phase_checks(const app::SegmentCase& c, const app::SegmentResult& r) {
    const double volume = area(c) * c.pipe.length;
    for (const app::EndResult* e : {&r.inlet, &r.outlet}) {
        EXPECT_GT(e->vapour_fraction, 0.0);
        EXPECT_LT(e->vapour_fraction, 1.0);
        EXPECT_GT(e->liquid_fraction, 0.0);
        EXPECT_LT(e->liquid_fraction, 1.0);
        EXPECT_NE(e->regime, 10);
        EXPECT_NE(e->regime, 11);
        EXPECT_NE(e->regime, 12);
        EXPECT_NE(app::regime_name(e->regime), "unknown") << e->regime;
    }
    EXPECT_GT(r.holdup, r.calculated().liquid_fraction);
    EXPECT_LT(r.holdup, 1.0);
    ASSERT_TRUE(r.liquid_volume);
    EXPECT_GT(*r.liquid_volume, 0.0);
    EXPECT_LT(*r.liquid_volume, volume);
    EXPECT_NEAR(*r.liquid_volume / volume, r.holdup, 0.25 * r.holdup);
    const double rise = c.pipe.length * std::sin(c.pipe.inclination);
    const double no_slip = std::min(r.inlet.density, r.outlet.density);
    EXPECT_GT(r.dp_elevation, no_slip * kG * rise);
}

TEST(Examples, GasCondensateFlowline) {
    const auto cf = load("gas_condensate_flowline.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    EXPECT_EQ(c.method.holdup_key, 1);
    EXPECT_EQ(c.method.pressure_drop_key, 1);
    EXPECT_NEAR(c.pipe.inclination * 180.0 / std::numbers::pi, 3.0, 1e-12);
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    two_phase_checks(c, r);
    const double drop = r.inlet.pressure - r.outlet.pressure;
    EXPECT_GT(drop, 2e5);
    EXPECT_LT(drop, 20e5);
    // Retrograde condensate below its dew point: the lighter gas at the outlet carries less
    // liquid by volume.
    EXPECT_LT(r.outlet.liquid_fraction, r.inlet.liquid_fraction);
    EXPECT_GT(r.outlet.velocity, r.inlet.velocity);
    EXPECT_GT(r.dp_elevation, 0.2 * r.dp_total);
}

TEST(Examples, OilGasWellRiser) {
    const auto cf = load("well_riser.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    EXPECT_EQ(c.method.holdup_key, 8);
    EXPECT_EQ(c.method.pressure_drop_key, 5);
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    two_phase_checks(c, r);
    // Slug flow in a vertical riser: the weight of the column is most of the pressure drop,
    // and gas comes out of solution as the pressure falls.
    EXPECT_EQ(r.inlet.regime, 4);
    EXPECT_EQ(r.outlet.regime, 4);
    EXPECT_GT(r.dp_elevation, 0.9 * r.dp_total);
    EXPECT_GT(r.outlet.vapour_fraction, r.inlet.vapour_fraction);
    // A light oil and its gas weigh less than a column of water.
    EXPECT_LT(r.dp_elevation, 1000.0 * kG * c.pipe.length);

    // The other vertical method by name: a different answer for the same riser.
    app::SegmentCase hb = c;
    hb.method.holdup_key = app::holdup_key("Hagedorn-Brown");
    hb.method.pressure_drop_key = app::pressure_drop_key("hagedorn_brown");
    ASSERT_EQ(hb.method.holdup_key, 13);
    ASSERT_EQ(hb.method.pressure_drop_key, 10);
    const app::SegmentResult h = run_ok(hb);
    common_checks(hb, h);
    EXPECT_GT(std::fabs(h.outlet.pressure - r.outlet.pressure), 1e3);
}

// ---- Lines at their limit ------------------------------------------------------------------

int count_with(const std::vector<std::string>& lines, std::string_view text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// The flare header chokes a few metres before its outlet, at a pressure above atmospheric (the
// relief flow is truly choked). Integrated on past the choke, the same header fails within
// millimetres of it and keeps everything calculated up to it.
TEST(Examples, FlareHeaderChokesAtItsOutlet) {
    const auto stop_case = load("flare_header.toml");
    const auto past_case = load("flare_header_past_choke.toml");
    ASSERT_TRUE(stop_case && past_case);
    const app::Result<app::SegmentResult> stop = app::run_segment(stop_case->segment);
    ASSERT_TRUE(stop) << stop.error();
    EXPECT_EQ(stop->ierr, -10);
    ASSERT_TRUE(stop->choke);
    const app::ChokePoint& k = stop->choke.value();
    const double length = stop_case->segment.pipe.length;
    EXPECT_GT(k.position, 0.95 * length);
    EXPECT_LT(k.position, length);
    EXPECT_GT(k.pressure, 101325.0);
    EXPECT_NEAR(k.mach, 1.0, 2e-4);
    EXPECT_TRUE(stop->messages.empty());
    ASSERT_FALSE(stop->profile.empty());
    EXPECT_TRUE(stop->profile.back().choke);

    const app::Result<app::SegmentResult> past = app::run_segment(past_case->segment);
    ASSERT_TRUE(past) << past.error();
    EXPECT_EQ(past->ierr, -9);
    ASSERT_TRUE(past->choke && past->stopped_at);
    EXPECT_EQ(past->choke->position, k.position);
    EXPECT_GT(*past->stopped_at, k.position);
    EXPECT_LT(*past->stopped_at, k.position + 0.05);
    ASSERT_EQ(past->profile.size(), stop->profile.size());
    for (size_t i = 0; i < past->profile.size(); ++i) EXPECT_EQ(past->profile[i].pressure, stop->profile[i].pressure);
    EXPECT_EQ(count_with(past->messages, "CHOKING CONDITION REACHED IN PIPELINE."), 1);
    EXPECT_EQ(count_with(past->messages, "PIPELINE INTEGRATION FAILED"), 1);
}

// The long gas line 1.5 % below its capacity delivers, with the heat balance of its buried pipe;
// 1.4 % above it, it chokes before the outlet, having lost more pressure at every point on the
// way than the smaller flow.
TEST(Examples, GasLineBelowAndAboveItsCapacity) {
    const auto below_case = load("gas_line_below_capacity.toml");
    const auto above_case = load("gas_line_above_capacity.toml");
    ASSERT_TRUE(below_case && above_case);
    const app::SegmentCase& c = below_case->segment;
    const app::SegmentResult below = run_ok(c);
    common_checks(c, below);
    heat_balance(c, below);
    EXPECT_GT(below.outlet.pressure, 5e5);
    EXPECT_FALSE(below.choke);

    const app::Result<app::SegmentResult> above = app::run_segment(above_case->segment);
    ASSERT_TRUE(above) << above.error();
    EXPECT_EQ(above->ierr, -10);
    ASSERT_TRUE(above->choke);
    EXPECT_GT(above->choke->position, 0.9 * c.pipe.length);
    EXPECT_LT(above->choke->position, c.pipe.length);
    EXPECT_NEAR(above->choke->mach, 1.0, 2e-4);
    ASSERT_GE(above->profile.size(), 2u);
    for (size_t i = 1; i + 1 < above->profile.size(); ++i) {
        EXPECT_EQ(above->profile[i].distance, below.profile[i].distance);
        EXPECT_LT(above->profile[i].pressure, below.profile[i].pressure) << i;
    }
}

// ---- Fittings and relief lines --------------------------------------------------------------

// Darcy factor of the Colebrook equation, solved here on its own.
double colebrook(double re, double rel) {
    double f = 0.02;
    for (int i = 0; i < 50; ++i) f = std::pow(-2.0 * std::log10(rel / 3.7 + 2.51 / (re * std::sqrt(f))), -2.0);
    return f;
}

// The water line with its fittings: friction is Darcy-Weisbach over the equivalent length, the
// rise counts as it stands, the pipe holds its own volume of water.
TEST(Examples, WaterLineWithFittings) {
    const auto cf = load("water_line_fittings.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    ASSERT_EQ(c.fittings.list.size(), 6u);
    const app::SegmentResult r = run_ok(c);
    ASSERT_TRUE(r.equivalent_length);
    const double le = *r.equivalent_length;
    EXPECT_GT(le, 2.0 * c.pipe.length);
    const double rho = r.inlet.density, v = r.inlet.velocity;
    EXPECT_NEAR(r.dp_elevation, rho * kG * 4.0, 0.002 * rho * kG * 4.0);
    const double dpf = colebrook(r.inlet.reynolds, *c.pipe.roughness / c.pipe.diameter) * le / c.pipe.diameter * rho *
                       v * v / 2.0;
    EXPECT_NEAR(r.dp_friction, dpf, 0.02 * dpf);
    ASSERT_TRUE(r.liquid_volume);
    EXPECT_NEAR(*r.liquid_volume, area(c) * c.pipe.length, 1e-3 * area(c) * c.pipe.length);
}

app::ReliefLineResult relief_ok(const CaseFile& cf) {
    EXPECT_TRUE(cf.relief);
    if (!cf.relief) return {};
    app::Result<app::ReliefLineResult> r = app::run_relief_line(*cf.relief);
    EXPECT_TRUE(r) << r.error();
    if (!r) return {};
    EXPECT_TRUE(r->segment.ok()) << r->segment.status;
    for (const std::string& m : r->segment.messages) ADD_FAILURE() << "unexpected message: " << m;
    return *r;
}

// The inlet line from the separator: adiabatic, so the enthalpy falls by the rise's potential
// energy and the kinetic energy gained; a loss well inside 3 % of the set pressure.
TEST(Examples, ReliefInletLine) {
    const auto cf = load("relief_inlet_line.toml");
    ASSERT_TRUE(cf);
    const app::ReliefLineResult r = relief_ok(*cf);
    const app::SegmentResult& s = r.segment;
    EXPECT_EQ(s.inlet.pressure, 12e5);
    EXPECT_NEAR(r.pressure_change, s.inlet.pressure - s.outlet.pressure, 1e-6);
    EXPECT_NEAR(r.percent_of_set, 100.0 * r.pressure_change / (11e5 - app::kAtmosphere), 1e-9);
    EXPECT_GT(r.percent_of_set, 0.1);
    EXPECT_LT(r.percent_of_set, 3.0);
    const double dh = s.outlet.enthalpy - s.inlet.enthalpy;
    EXPECT_NEAR(dh, -kG * 1.5, 0.5 * (s.outlet.velocity * s.outlet.velocity - s.inlet.velocity * s.inlet.velocity) + 5.0);
    EXPECT_GT(r.outlet_mach, 0.01);
    EXPECT_LT(r.outlet_mach, 0.3);
}

// The discharge line to the flare header: its outlet is the relieved gas expanded at constant
// enthalpy to 1.5 bar; the built-up back pressure is under 10 % of the set pressure, and the gas
// leaves faster than it entered the line.
TEST(Examples, ReliefDischargeLine) {
    const auto cf = load("relief_discharge_line.toml");
    ASSERT_TRUE(cf);
    const app::ReliefLineResult r = relief_ok(*cf);
    const app::SegmentResult& s = r.segment;
    EXPECT_EQ(s.outlet.pressure, 1.5e5);
    auto fluid = app::Fluid::define(std::span<const std::string>(cf->segment.fluid.components),
                                    std::span<const double>(cf->segment.fluid.mole_fractions));
    ASSERT_TRUE(fluid);
    auto relieved = app::Stream::at_tp(*fluid, 6.0, app::FlowBasis::Mass, 308.15, 12e5);
    ASSERT_TRUE(relieved);
    EXPECT_NEAR(s.outlet.enthalpy, relieved->enthalpy(), 1.0);
    EXPECT_LT(s.outlet.temperature, 308.15 - 2.0);   // Joule-Thomson cooling through the valve
    EXPECT_GT(s.inlet.pressure, s.outlet.pressure);
    EXPECT_GT(r.percent_of_set, 1.0);
    EXPECT_LT(r.percent_of_set, 10.0);
    EXPECT_GT(s.outlet.velocity, s.inlet.velocity);
    EXPECT_NEAR(r.outlet_mach, s.outlet.velocity / r.outlet_sonic_velocity, 1e-12);
    EXPECT_LT(r.outlet_mach, 0.5);
}

// ---- Pure fluids on property tables ----------------------------------------------------------

// A pure fluid through its saturation curve on tables: the wet outlet sits at the saturation
// temperature of its pressure (the host's flash at that pressure), the energy balance closes, and
// the same case flashed at every point agrees within 0.5 % of the outlet pressure.
void saturated_outlet_on_tables(const app::SegmentCase& c, const app::SegmentResult& r, double dt) {
    ASSERT_EQ(c.properties.model, app::PropertyModel::Tables);
    EXPECT_TRUE(r.properties.tables);
    EXPECT_TRUE(r.properties.single_component);
    EXPECT_GT(r.outlet.vapour_fraction, 0.05);
    EXPECT_LT(r.outlet.vapour_fraction, 0.95);
    auto fluid = app::Fluid::define(std::span<const std::string>(c.fluid.components),
                                    std::span<const double>(c.fluid.mole_fractions));
    ASSERT_TRUE(fluid);
    auto sat = app::Stream::at_p_vapour_fraction(*fluid, 1.0, app::FlowBasis::Mass, r.outlet.pressure, 0.5);
    ASSERT_TRUE(sat) << sat.error();
    EXPECT_NEAR(r.outlet.temperature, sat->temperature(), 0.05);
    heat_balance(c, r);

    app::SegmentCase flashed = c;
    flashed.properties.model = app::PropertyModel::Rigorous;
    const app::SegmentResult f = run_ok(flashed);
    EXPECT_NEAR(r.outlet.pressure, f.outlet.pressure, 0.005 * f.outlet.pressure);
    EXPECT_NEAR(r.outlet.temperature, f.outlet.temperature, dt);
    EXPECT_NEAR(r.outlet.vapour_fraction, f.outlet.vapour_fraction, 0.01);
}

TEST(Examples, SteamCondensingLine) {
    const auto cf = load("steam_condensing_line.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    EXPECT_DOUBLE_EQ(r.inlet.vapour_fraction, 1.0);
    saturated_outlet_on_tables(c, r, 0.2);
}

TEST(Examples, CarbonDioxideFromDensePhaseToTwoPhase) {
    const auto cf = load("co2_dense_to_two_phase.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    EXPECT_GT(r.inlet.pressure, 73.8e5);   // above the critical pressure
    EXPECT_EQ(r.inlet.vapour_fraction, 0.0);
    EXPECT_EQ(r.inlet.regime, 10);
    saturated_outlet_on_tables(c, r, 0.3);
}

// ---- Closed-form examples ------------------------------------------------------------------

// The gas line by Panhandle A and by the march, two runs of the same line: the equation at an
// efficiency of 1 is the optimistic one (a fifth less drop here), and the report says which
// method ran.
TEST_F(CliTest, GasLineByPanhandleABesideTheMarch) {
    const auto march_case = load("gas_line_march.toml");
    const auto panhandle_case = load("gas_line_panhandle_a.toml");
    ASSERT_TRUE(march_case && panhandle_case);
    EXPECT_EQ(panhandle_case->segment.method.equation, 5);
    const app::SegmentResult m = run_ok(march_case->segment);
    const app::SegmentResult p = run_ok(panhandle_case->segment);
    common_checks(march_case->segment, m);
    common_checks(panhandle_case->segment, p);
    EXPECT_GT(p.dp_total, 0.7 * m.dp_total);
    EXPECT_LT(p.dp_total, 0.9 * m.dp_total);
    EXPECT_EQ(p.dp_acceleration, 0.0);
    EXPECT_NEAR(p.outlet.temperature, 19.0 + 273.15, 1e-3);
    EXPECT_EQ(p.outlet.regime, 11);
    EXPECT_FALSE(p.liquid_volume);   // the gas equations do not find the holdup

    const ProgramRun r = run({"run", example("gas_line_panhandle_a.toml").string()});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("Method      closed-form equation panhandle-a (key 5): Panhandle A"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  Friction "), std::string::npos);
    EXPECT_EQ(r.out.find("Liquid holdup at the calculated end"), std::string::npos);
}

// The water main by Hazen-Williams: the oilfield form of the equation against the SI textbook
// form h = 10.67 L Q^1.852 / (C^1.852 d^4.8704), and the static head of the rise.
TEST(Examples, WaterMainByHazenWilliams) {
    const auto cf = load("water_main.toml");
    ASSERT_TRUE(cf);
    const app::SegmentCase& c = cf->segment;
    EXPECT_EQ(c.method.equation, 7);
    EXPECT_EQ(c.pipe.efficiency, 120.0);
    const app::SegmentResult r = run_ok(c);
    common_checks(c, r);
    const double rho = r.inlet.density;
    const double q = r.mass_flow / rho;
    const double head = 10.67 * c.pipe.length * std::pow(q, 1.852) /
                        (std::pow(*c.pipe.efficiency, 1.852) * std::pow(c.pipe.diameter, 4.8704));
    EXPECT_NEAR(r.dp_friction, rho * kG * head, 0.02 * rho * kG * head);
    EXPECT_NEAR(r.dp_elevation, rho * kG * 25.0, 0.005 * rho * kG * 25.0);
    EXPECT_EQ(r.dp_acceleration, 0.0);
    EXPECT_EQ(r.outlet.regime, 10);
    EXPECT_TRUE(std::isnan(r.holdup));

    // The default coefficient is 100: a rougher main, a larger drop by (120/100)^1.85.
    app::SegmentCase rough = c;
    rough.pipe.efficiency.reset();
    const app::SegmentResult d = run_ok(rough);
    EXPECT_NEAR(d.dp_friction / r.dp_friction, std::pow(1.2, 1.85), 1e-3);
}

TEST_F(CliTest, TwoPhaseReportNamesTheRegimeAtBothEnds) {
    for (const char* name : {"gas_condensate_flowline.toml", "well_riser.toml"}) {
        const auto cf = load(name);
        ASSERT_TRUE(cf);
        const app::Result<app::SegmentResult> a = app::run_segment(cf->segment);
        ASSERT_TRUE(a && a->ok());
        const ProgramRun r = run({"run", example(name).string()});
        EXPECT_EQ(r.status, kExitOk) << r.err;
        const std::string in = std::string(app::regime_name(a->inlet.regime)) + " (" +
                               std::to_string(a->inlet.regime) + ")";
        const std::string out = std::string(app::regime_name(a->outlet.regime)) + " (" +
                                std::to_string(a->outlet.regime) + ")";
        const std::size_t row = r.out.find("Flow regime");
        ASSERT_NE(row, std::string::npos) << name;
        const std::string line = r.out.substr(row, r.out.find('\n', row) - row);
        const std::size_t first = line.find(in);
        ASSERT_NE(first, std::string::npos) << line;
        EXPECT_NE(line.find(out, first + in.size()), std::string::npos) << line;
        for (const char* piece : {"Liquid holdup at the calculated end", "Liquid volume in the segment",
                                  "Messages from the engine: none"})
            EXPECT_NE(r.out.find(piece), std::string::npos) << name << ": " << piece;
    }
}

// ---- Failure paths ---------------------------------------------------------------------

// The host ODE solver (KINTEG 0) calculates the example line with the physics checks of the
// Hamming integrator, and records the default profile.
TEST(SegmentApi, HostOdeSolverCalculatesTheGasLine) {
    auto cf = load("gas_transmission.toml");
    ASSERT_TRUE(cf);
    cf->segment.method.integrator = app::Integrator::HostOde;
    const app::SegmentResult r = run_ok(cf->segment);
    common_checks(cf->segment, r);
    heat_balance(cf->segment, r);
    EXPECT_EQ(r.istat, -9999);
    EXPECT_EQ(r.status, "calculated");
    ASSERT_EQ(r.profile.size(), static_cast<size_t>(app::kDefaultProfilePoints));
    EXPECT_NEAR(r.profile.front().pressure, r.inlet.pressure, 1e-6 * r.inlet.pressure);
    EXPECT_NEAR(r.profile.back().pressure, r.outlet.pressure, 1e-6 * r.outlet.pressure);
}

// A stream faster than sound is bypassed with the engine's message; every run gets the
// message, because the repeat counts of the message filter start afresh with each case.
TEST(SegmentApi, SonicBypassReportedInEveryCase) {
    app::SegmentCase c;
    c.fluid.components = {"methane"};
    c.fluid.mole_fractions = {1.0};
    c.fluid.phases = app::PhaseModel::Vapour;
    c.known.pressure = 20e5;
    c.known.temperature = 300.0;
    c.known.flow = 20.0;
    c.pipe.diameter = 0.01;
    c.pipe.length = 100.0;
    for (int run = 0; run < 7; ++run) {
        const app::Result<app::SegmentResult> r = app::run_segment(c);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->ierr, -10);
        EXPECT_EQ(r->istat, -110);
        EXPECT_EQ(r->status.rfind("bypassed: the stream velocity exceeds the sonic velocity at the known end (", 0), 0u)
            << r->status;
        // The known end is where the flow chokes, with both velocities; no profile is recorded.
        ASSERT_TRUE(r->choke);
        EXPECT_TRUE(r->choke->at_known_end);
        EXPECT_EQ(r->choke->position, 0.0);
        EXPECT_GE(r->choke->velocity, r->choke->sonic_velocity);
        EXPECT_NEAR(r->choke->mach, r->choke->velocity / r->choke->sonic_velocity, 1e-12);
        EXPECT_TRUE(r->profile.empty());
        ASSERT_GE(r->messages.size(), 3u) << "run " << run;
        EXPECT_EQ(r->messages[0], "      STREAM VELOCITY EXCEEDS SONIC VELOCITY.");
        EXPECT_EQ(r->messages[1], "      PIPELINE CALCULATIONS WILL BE BYPASSED.");
    }
}

// A single component without the energy balance and without a phase: the engine picks the
// phase, warns, and leaves the status in the diagnostic record's status cell.
TEST(SegmentApi, SingleComponentWithoutPhaseIsWarned) {
    auto cf = load("cooling_water.toml");
    ASSERT_TRUE(cf);
    cf->segment.fluid.phases = app::PhaseModel::VapourLiquid;
    const app::Result<app::SegmentResult> r = app::run_segment(cf->segment);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->istat, -9999);
    EXPECT_EQ(r->status_cell, -6);
    EXPECT_EQ(r->status, "calculated; single component: calculated with one phase");
    EXPECT_EQ(r->messages, (std::vector<std::string>{"      THERMAL OPTION IS REQUIRED FOR SINGLE COMPONENT MODEL",
                                                     "      UNLESS NPHASE=1 IS SPECIFIED.",
                                                     "      CALCULATIONS WILL CONTINUE WITH NPHASE=1, PHASE=LIQUID"}));
    EXPECT_EQ(r->outlet.regime, 10);

    // Without warnings asked for, the same case runs silently.
    cf->segment.method.report_warnings = false;
    const app::Result<app::SegmentResult> q = app::run_segment(cf->segment);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->messages.empty());
    EXPECT_DOUBLE_EQ(q->outlet.pressure, r->outlet.pressure);
}

TEST(SegmentApi, CaseTheEngineCannotTakeIsRefused) {
    app::SegmentCase c;
    c.fluid.components = {"unobtainium"};
    c.fluid.mole_fractions = {1.0};
    c.known = {app::KnownEnd::Inlet, 1e5, 300.0, 1.0, app::FlowBasis::Mass};
    c.pipe.diameter = 0.1;
    c.pipe.length = 10.0;
    EXPECT_FALSE(app::run_segment(c));
    c.fluid.components = {"methane"};
    c.pipe.length = -1.0;
    const app::Result<app::SegmentResult> r = app::run_segment(c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "the length must be a positive number (got -1)");
}

// ---- The program -------------------------------------------------------------------------

TEST_F(CliTest, ExampleRunsWithReportAndJson) {
    const std::string json = path("gas.json");
    const ProgramRun r = run({"run", example("gas_transmission.toml").string(), "--json", json});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const char* piece : {"Status      calculated", "Inlet (known)", "Outlet (calculated)", "Pressure", "Friction",
                              "Elevation", "Acceleration", "single-phase gas (11)", "Erosional velocity",
                              "Liquid holdup", "Liquid volume in the segment", "Messages from the engine: none"})
        EXPECT_NE(r.out.find(piece), std::string::npos) << piece;
    std::ifstream in(json);
    std::stringstream text;
    text << in.rdbuf();
    const JsonValue d = read_json(text.str());
    EXPECT_EQ(d["schema_version"].number(), 2.0);
    EXPECT_TRUE(d["status"]["ok"].boolean());
    EXPECT_EQ(d["diagnostics"]["segments"].array()[0]["ierr"].number(), 0.0);
    EXPECT_EQ(d["known_end"].string(), "inlet");
    EXPECT_EQ(d["inlet"]["pressure"].number(), 70e5);
    EXPECT_LT(d["outlet"]["pressure"].number(), 70e5);
    EXPECT_EQ(d["outlet"]["regime"]["name"].string(), "single-phase gas");
    EXPECT_EQ(d["diagnostics"]["segments"].array()[0]["result_words"].array().size(), 16u);
    EXPECT_EQ(files(), std::vector<std::string>{"gas.json"});
}

// printf into a string.
template <class... A>
std::string fmt(const char* format, A... a) {
    char b[256];
    std::snprintf(b, sizeof b, format, a...);
    return b;
}

std::string read_text(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 1 cm line for the small gas case: faster than sound, so the engine bypasses it.
// A relief line's report and JSON carry its screening figures; a pipe's its fittings and
// equivalent length.
TEST_F(CliTest, ReliefLineReportAndJson) {
    const std::string json = path("relief.json");
    const ProgramRun r = run({"run", example("relief_discharge_line.toml").string(), "--json", json});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    for (const char* piece : {"Relief      discharge line: set pressure 11.0000 bar", "Fittings    10 elbow, 1 branch-tee, exit",
                              "equivalent length", "Built-up back pressure", "% of the set pressure",
                              "Pressure at the valve outlet", "Mach number at the outlet", "Outlet (known)"})
        EXPECT_NE(r.out.find(piece), std::string::npos) << piece;
    std::ifstream in(json);
    std::stringstream text;
    text << in.rdbuf();
    const JsonValue d = read_json(text.str());
    EXPECT_EQ(d["relief"]["line"].string(), "discharge");
    EXPECT_EQ(d["relief"]["set_pressure"].number(), 11e5);
    const double built_up = d["relief"]["built_up_back_pressure"].number();
    EXPECT_NEAR(built_up, d["inlet"]["pressure"].number() - 1.5e5, 1e-6);
    EXPECT_NEAR(d["relief"]["percent_of_set_pressure"].number(), 100.0 * built_up / (11e5 - 101325.0), 1e-9);
    EXPECT_GT(d["segments"].array()[0]["equivalent_length"].number(), 35.0);
    EXPECT_GT(d["relief"]["outlet_mach"].number(), 0.0);
}

TEST_F(CliTest, CalculationFailureExitsOneAndStillWritesTheJson) {
    const std::string file = write("sonic.toml", with(kValidCase, "diameter = \"12 in\"", "diameter = \"1 cm\""));
    const std::string json = path("sonic.json"), csv = path("sonic.csv");
    const ProgramRun r = run({"run", file, "--json", json, "--profile", csv});
    EXPECT_EQ(r.status, kExitCalculation);
    EXPECT_EQ(r.err.rfind("pipeseg: " + file +
                              ": the calculation failed: bypassed: the stream velocity exceeds the sonic velocity at "
                              "the known end (",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.out.find("No results: bypassed: the stream velocity exceeds the sonic velocity"), std::string::npos);
    EXPECT_EQ(r.out.find("Profile along the pipe"), std::string::npos);
    const JsonValue d = read_json(read_text(json));
    EXPECT_FALSE(d["status"]["ok"].boolean());
    EXPECT_EQ(d["diagnostics"]["segments"].array()[0]["ierr"].number(), -10.0);
    EXPECT_EQ(d["status"]["failed_segment"].number(), 1.0);
    EXPECT_TRUE(d["outlet"]["pressure"].is_null());
    EXPECT_TRUE(d["outlet"]["regime"].is_null());
    EXPECT_TRUE(d["profile"]["points"].array().empty());
    // The profile file, like the JSON, is written: its header and no point.
    const std::string text = read_text(csv);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(text.starts_with("distance from the inlet [m],temperature [K],pressure [Pa],")) << text;
}

// A gas line that chokes along the way: the report, the JSON and the profile file say where, the
// choke with its state and both velocities, stopping there or going on past it to fail a few
// millimetres on; the report's stop and the engine's message give the same position.
TEST_F(CliTest, ChokedLineSaysWhere) {
    constexpr const char* kChoking =
        "[fluid]\ncomponents = [\"methane\"]\nmole_fractions = [1.0]\nphases = \"vapour\"\n"
        "[known]\npressure = \"10 bar\"\ntemperature = \"20 degC\"\nmass_flow = \"2 kg/s\"\n"
        "[pipe]\ndiameter = \"100 mm\"\nlength = \"1 km\"\n[method]\n";
    for (const bool go_on : {false, true}) {
        SCOPED_TRACE(go_on ? "on past the choke" : "stopping at the choke");
        const std::string file = write("choke.toml", std::string(kChoking) + (go_on ? "continue_past_choke = true\n" : ""));
        const std::string json = path("choke.json"), csv = path("choke.csv");
        const ProgramRun r = run({"run", file, "--json", json, "--profile", csv});
        EXPECT_EQ(r.status, kExitCalculation) << r.err;
        const JsonValue d = read_json(read_text(json));
        const JsonValue& seg = d["segments"].array()[0];
        const JsonValue& k = seg["choke"];
        const double at = k["position"].number();
        EXPECT_GT(at, 500.0);
        EXPECT_LT(at, 700.0);
        EXPECT_FALSE(k["at_known_end"].boolean());
        EXPECT_NEAR(k["mach"].number(), 1.0, 2e-4);
        EXPECT_NEAR(k["velocity"].number(), k["sonic_velocity"].number(), 2e-4 * k["velocity"].number());
        EXPECT_GT(k["pressure"].number(), 0.0);
        EXPECT_GT(k["temperature"].number(), 290.0);
        EXPECT_NE(r.out.find(fmt("  The flow chokes (Mach number 1) %.3f m from the inlet:", at)), std::string::npos) << r.out;
        // The choke is the last point of the profile, marked in the file and the JSON.
        const auto& points = d["profile"]["points"].array();
        ASSERT_FALSE(points.empty());
        EXPECT_TRUE(points.back()["choke"].boolean());
        EXPECT_EQ(points.back()["distance"].number(), at);
        const std::string text = read_text(csv);
        EXPECT_TRUE(text.ends_with(",choke\n")) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(points.size()) + 1);
        if (!go_on) {
            EXPECT_NE(r.out.find("Status      choked: the Mach number reached 1 at 5"), std::string::npos) << r.out;
            EXPECT_EQ(seg["stopped_at"].number(), at);
        } else {
            // The engine's own message in the JSON, a sentence in the report.
            EXPECT_NE(r.out.find("The flow reached the sonic velocity (Mach 1)"), std::string::npos) << r.out;
            bool choking = false;
            for (const JsonValue& m : d["messages"].array())
                choking = choking || (m["routine"].string() == "PIPINT" && m["number"].number() == 3.0 &&
                                      m["text"].string().find("CHOKING CONDITION REACHED IN PIPELINE.") != std::string::npos);
            EXPECT_TRUE(choking);
            const double stop = seg["stopped_at"].number();
            EXPECT_GT(stop, at);
            EXPECT_LT(stop, at + 0.01);
            EXPECT_NE(r.out.find(fmt("  The integration stopped %.3f m (%.2f ft) from the inlet.", stop, stop / 0.3048)),
                      std::string::npos)
                << r.out;
            const ProgramRun v = run({"run", file, "--verbose"});
            EXPECT_NE(v.out.find(fmt("CURRENT LENGTH= %.6E FT", stop / 0.3048).substr(0, 22)), std::string::npos) << v.out;
            EXPECT_GT(k["pressure_drop"]["friction"].number(), 0.0);
        }
    }
}

// --profile: a header naming each quantity with its unit, one row per profile point from the
// inlet to the outlet, the same points as the JSON and the end pressures of the report.
TEST_F(CliTest, ProfileCsvHasTheHeaderAndOneRowPerPoint) {
    const std::string file = write("line.toml", std::string(kValidCase) + "[method]\nprofile_points = 7\n");
    const std::string json = path("line.json"), csv = path("line.csv");
    const ProgramRun r = run({"run", file, "--profile=" + csv, "--json", json});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("Profile along the pipe (7 of 7 points):"), std::string::npos) << r.out;

    std::istringstream lines(read_text(csv));
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "distance from the inlet [m],temperature [K],pressure [Pa],mixture enthalpy [J/kg],"
              "mixture density [kg/m3],heat flow per length [W/m],vapour volume fraction [-],"
              "liquid volume fraction [-],Reynolds number [-],friction factor [-],mixture velocity [m/s],"
              "liquid holdup [-],ambient temperature [K],erosional velocity [m/s],liquid velocity [m/s],"
              "vapour velocity [m/s],liquid mass flow [kg/s],vapour mass flow [kg/s],elevation [m],"
              "sonic velocity [m/s],Mach number [-],frictional pressure gradient [Pa/m],"
              "elevation pressure gradient [Pa/m],acceleration pressure gradient [Pa/m],"
              "flow-regime code [-],vapour mass fraction [-],flow regime,segment,point");
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 7u);
    const JsonValue d = read_json(read_text(json));
    const auto& points = d["profile"]["points"].array();
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(d["profile"]["units"]["pressure"].string(), "Pa");
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 29u) << i;
        EXPECT_EQ(rows[i][26], "single-phase gas");
        EXPECT_EQ(rows[i][27], "1");   // the segment
        EXPECT_EQ(rows[i][28], "");    // no choke
        EXPECT_FALSE(points[i]["choke"].boolean());
        EXPECT_DOUBLE_EQ(std::stod(rows[i][0]), 1e4 * static_cast<double>(i) / 6.0);
        EXPECT_DOUBLE_EQ(std::stod(rows[i][2]), points[i]["pressure"].number());
        // Isothermal: no heat flow and no ambient temperature are recorded.
        EXPECT_EQ(rows[i][5], "");
        EXPECT_EQ(rows[i][12], "");
        EXPECT_TRUE(points[i]["heat_flow"].is_null());
    }
    // The engine records the profile in field units and converts it: the ends agree to that.
    EXPECT_NEAR(std::stod(rows.front()[2]), d["inlet"]["pressure"].number(), 1.0);
    EXPECT_NEAR(std::stod(rows.back()[2]), d["outlet"]["pressure"].number(), 1.0);
    std::vector<std::string> names = files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"line.csv", "line.json", "line.toml"}));
}

// A long profile shows 11 evenly spread points in the report, both ends among them.
TEST_F(CliTest, ReportShowsAShortProfile) {
    const std::string file = write("line.toml", std::string(kValidCase) + "[method]\nprofile_points = 101\n");
    const ProgramRun r = run({"run", file});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const size_t at = r.out.find("Profile along the pipe (11 of 101 points):");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::istringstream lines(r.out.substr(at));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_NE(line.find("Distance"), std::string::npos);
    std::getline(lines, line);
    EXPECT_NE(line.find("km"), std::string::npos);
    std::vector<double> distance;
    for (int i = 0; i < 11 && std::getline(lines, line); ++i) distance.push_back(std::stod(line));
    ASSERT_EQ(distance.size(), 11u);
    for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(distance[static_cast<size_t>(i)], i * 1.0) << i;
    std::getline(lines, line);
    EXPECT_EQ(line, "");
}

// --profile with a case that records no profile is a usage error that says why; nothing is
// written.
TEST_F(CliTest, ProfileNeedsProfilePoints) {
    const struct {
        const char* method;
        const char* why;
    } cases[] = {
        {"integrator = \"hamming\"\nprofile_points = 0\n", "profile_points = 0"},
        {"profile_points = 0\n", "profile_points = 0"},
        {"equation = \"weymouth\"\n", "a method.equation calculates no profile"},
    };
    for (const auto& [method, why] : cases) {
        const std::string file = write("case.toml", std::string(kValidCase) + "[method]\n" + method);
        const ProgramRun r = run({"run", file, "--profile", path("p.csv"), "--json", path("p.json")});
        EXPECT_EQ(r.status, kExitUsage) << method;
        EXPECT_EQ(r.err, "pipeseg: " + file + ": --profile needs profile points, and the case records none (" + why +
                             ")\n");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(files(), std::vector<std::string>{"case.toml"});
        // Without --profile the same case runs, with no profile in the report.
        const ProgramRun plain = run({"run", file});
        EXPECT_EQ(plain.status, kExitOk) << plain.err;
        EXPECT_EQ(plain.out.find("Profile along the pipe"), std::string::npos);
    }
}

TEST_F(CliTest, ReportAndJsonSayWhichPropertyModelRan) {
    const std::string json = path("co2.json");
    const ProgramRun r = run({"run", example("co2_dense_to_two_phase.toml").string(), "--json", json});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Properties  tables built by flashes on a grid, single-component model on the saturation curve\n"
                         "            14 pressures 42.5 to 89.25 bar x 10 temperatures "),
              std::string::npos)
        << r.out;
    const JsonValue d = read_json(read_text(json));
    const JsonValue& j = d["segments"].array()[0];
    EXPECT_EQ(j["properties"]["asked"].string(), "tables");
    EXPECT_EQ(j["properties"]["model"].string(), "tables");
    EXPECT_TRUE(j["properties"]["single_component"].boolean());
    EXPECT_EQ(j["properties"]["pressures"].array().size(), 14u);
    EXPECT_TRUE(j["properties"]["abandoned"].is_null());

}

// The parts of the pressure drop beside the calculated drop, the difference of the end pressures.
// On the 100-mile gas line near its capacity the host ODE solver's five profile points split the
// drop coarsely (the parts add up to some 3.5 % more than the drop), which the report says, with
// what to do; 41 points bring the sum within 0.5 % of the same drop. A 1 km line adds up with
// five points.
TEST_F(CliTest, PartsOfTheDropBesideTheCalculatedDrop) {
    const std::string long_line = read_text(example("gas_line_below_capacity.toml").string());
    struct Case {
        std::string name, text;
        bool note;
    };
    const Case cases[] = {
        {"five_points", with(long_line, "profile_points = 41", "profile_points = 5"), true},
        {"41_points", long_line, false},
        {"short_line", with(with(long_line, "profile_points = 41", "profile_points = 5"), "\"100 mi\"", "\"1 km\""), false},
    };
    double drop_of_long_line = 0.0, off_with_five = 0.0;
    for (const Case& k : cases) {
        const std::string json = path(k.name + ".json");
        const ProgramRun r = run({"run", write(k.name + ".toml", k.text), "--json", json});
        ASSERT_EQ(r.status, kExitOk) << k.name << r.err;
        const JsonValue d = read_json(read_text(json));
        const JsonValue& dp = d["totals"]["pressure_drop"];
        const double calculated = dp["calculated"].number(), sum = dp["total"].number();
        EXPECT_EQ(calculated, d["inlet"]["pressure"].number() - d["outlet"]["pressure"].number()) << k.name;
        EXPECT_EQ(d["segments"].array()[0]["pressure_drop"]["calculated"].number(), calculated) << k.name;
        const double off = std::fabs(sum - calculated) / calculated;
        EXPECT_EQ(off > 0.005, k.note) << k.name << " " << off;
        EXPECT_EQ(d["totals"]["parts_note"].is_null(), !k.note) << k.name;
        const size_t at = r.out.find("  Inlet less outlet pressure ");
        ASSERT_NE(at, std::string::npos) << k.name;
        const bool said = r.out.find("more profile points (method.profile_points) make the split finer.") != std::string::npos;
        EXPECT_EQ(said, k.note) << k.name;
        if (k.name == "five_points") {
            drop_of_long_line = calculated;
            off_with_five = off;
            EXPECT_NE(r.out.find("  The parts add up to " + fmt("%.5f", sum / 1e5) + " bar, " +
                                 fmt("%.2f", 100.0 * off) + " % more than the calculated drop of " +
                                 fmt("%.5f", calculated / 1e5) +
                                 " bar (the difference of the end pressures): the engine sums them over the 5 profile "
                                 "points of the segment"),
                      std::string::npos)
                << r.out;
        }
        if (k.name == "41_points") {
            // The outlet pressure does not depend on the profile points; the split does.
            EXPECT_NEAR(calculated, drop_of_long_line, 1e-9 * calculated);
            EXPECT_LT(off, off_with_five / 5.0);
        }
    }
}

}  // namespace
}  // namespace pipeseg::cli::testing
