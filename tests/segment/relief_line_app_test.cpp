// Pipes with fittings and relief-valve lines through the application API: a pipe with fittings
// is the plain pipe of its equivalent length, loss coefficients on another diameter and
// equivalent lengths add as they should, the fittings list refuses what a pipe cannot have, an
// inlet line gives its inlet loss as a share of the set pressure, and a discharge line starts
// from the valve's isenthalpic expansion to the header and ends below the speed of sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "refhost/app/fittings.h"
#include "refhost/app/pipeline.h"
#include "refhost/app/relief.h"
#include "refhost/app/segment.h"
#include "refhost/services/services.h"

namespace {

using namespace refhost::app;

SegmentCase water_line() {
    SegmentCase c;
    c.fluid.components = {"water"};
    c.fluid.mole_fractions = {1.0};
    c.fluid.phases = PhaseModel::Liquid;
    c.known.pressure = 5.0e5;
    c.known.temperature = 293.15;
    c.known.flow = 20.0;
    c.pipe.diameter = 0.1023;
    c.pipe.length = 40.0;
    c.pipe.roughness = 4.5e-5;
    return c;
}

SegmentResult run(const SegmentCase& c) {
    auto r = run_segment(c);
    EXPECT_TRUE(r.ok()) << r.error();
    if (!r.ok()) return {};
    EXPECT_EQ(r->ierr, 0) << r->status;
    return *r;
}

// Elbows, tees and a gate valve: the pipe with its fittings is the plain pipe of the equivalent
// length, which comes back with the result.
TEST(PipeFittings, PipeWithFittingsIsThePlainPipeOfItsEquivalentLength) {
    SegmentCase c = water_line();
    c.fittings.list = {{.kind = FittingKind::Elbow, .count = 4},
                       {.kind = FittingKind::Tee, .count = 2},
                       {.kind = FittingKind::GateValve}};
    c.fittings.connection = 2;
    const SegmentResult f = run(c);
    ASSERT_TRUE(f.equivalent_length);
    EXPECT_GT(*f.equivalent_length, c.pipe.length + 5.0);

    SegmentCase plain = water_line();
    plain.pipe.length = *f.equivalent_length;
    const SegmentResult p = run(plain);
    EXPECT_FALSE(p.equivalent_length);
    EXPECT_NEAR(f.outlet.pressure, p.outlet.pressure, 1e-6 * (c.known.pressure - p.outlet.pressure));
    ASSERT_FALSE(f.profile.empty());
    EXPECT_NEAR(f.profile.back().distance, *f.equivalent_length, 1e-9);
}

// A rising pipe with fittings: its profile runs along the equivalent length and climbs by the
// real pipe's rise, which the elevation part of the drop is the head of; the highest velocity
// of a line lies within that profile.
TEST(PipeFittings, RisingPipeWithFittingsClimbsByItsRealRise) {
    SegmentCase c = water_line();
    c.pipe.inclination = std::asin(10.0 / 40.0);   // 10 m up over the 40 m pipe
    c.fittings.list = {{.kind = FittingKind::Elbow, .count = 4}, {.kind = FittingKind::GateValve}};
    c.fittings.connection = 2;
    c.method.profile_points = 5;
    const SegmentResult f = run(c);
    ASSERT_TRUE(f.equivalent_length);
    ASSERT_GT(*f.equivalent_length, c.pipe.length + 5.0);
    ASSERT_FALSE(f.profile.empty());
    EXPECT_NEAR(f.profile.back().distance, *f.equivalent_length, 1e-9);
    EXPECT_NEAR(f.profile.back().elevation, 10.0, 1e-9);
    const double rho = f.inlet.density;
    EXPECT_NEAR(f.dp_elevation, rho * 9.80665 * 10.0, 0.002 * rho * 9.80665 * 10.0);

    PipelineCase one;
    one.line = c;
    one.segments.resize(1);
    one.segments[0].pipe = c.pipe;
    const auto line = run_pipeline(one);
    ASSERT_TRUE(line.ok()) << line.error();
    ASSERT_EQ(line->max_velocity.segment, 1);
    EXPECT_LE(line->max_velocity.distance, *f.equivalent_length + 1e-9);
    EXPECT_NEAR(line->max_mach.distance, line->max_velocity.distance, 1e-9);
    EXPECT_NEAR(line->profile.back().elevation, 10.0, 1e-9);
}

// A loss coefficient on a narrower diameter counts with the fourth power of the diameter
// ratio; an equivalent length counts as it stands.
TEST(PipeFittings, LossCoefficientsAndLengthsAdd) {
    SegmentCase c = water_line();
    c.fittings.list = {{.kind = FittingKind::LossCoefficient, .k = 32.0}};
    const double le_pipe = *run(c).equivalent_length;
    c.fittings.list = {{.kind = FittingKind::LossCoefficient, .k = 2.0, .diameter = c.pipe.diameter / 2.0}};
    EXPECT_NEAR(*run(c).equivalent_length, le_pipe, 1e-9 * le_pipe);
    c.fittings.list = {{.kind = FittingKind::EquivalentLength, .length = 7.5},
                       {.kind = FittingKind::EquivalentLength, .length = 2.5}};
    EXPECT_NEAR(*run(c).equivalent_length, c.pipe.length + 10.0, 1e-9);
}

TEST(PipeFittings, ListRefusesWhatAPipeCannotHave) {
    struct Case {
        std::vector<Fitting> list;
        std::string error;
    };
    const Case cases[] = {
        {{{.kind = FittingKind::Exit}, {.kind = FittingKind::Exit}}, "exit: a pipe has one exit"},
        {{{.kind = FittingKind::Entrance}, {.kind = FittingKind::RoundedEntrance}}, "rounded-entrance: a pipe has one entrance"},
        {{{.kind = FittingKind::Elbow, .count = -2}}, "elbow: the count must not be negative (got -2)"},
        {{{.kind = FittingKind::RoundedEntrance, .rounding = 7}}, "rounded-entrance: the rounding class must lie between 0 and 5 (got 7)"},
        {{{.kind = FittingKind::Orifice}}, "orifice: the orifice diameter must be positive"},
        {{{.kind = FittingKind::LossCoefficient, .k = std::nan("")}}, "k: K must be zero or positive (got nan)"},
        {{{.kind = FittingKind::Restriction, .area = 0.01}}, "restriction: the flow coefficient cv must be positive"},
    };
    for (const Case& k : cases) {
        PipeFittings f;
        f.list = k.list;
        EXPECT_EQ(relief_vectors(f, 0.1).error, k.error);
        SegmentCase c = water_line();
        c.fittings = f;
        const auto r = run_segment(c);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "fittings: " + k.error);
    }
    SegmentCase c = water_line();
    c.fittings.list = {{.kind = FittingKind::Elbow}};
    c.method.integrator = Integrator::Hamming;
    EXPECT_FALSE(run_segment(c).ok());
}

ReliefLineCase nitrogen_relief(ReliefLineKind line) {
    ReliefLineCase c;
    c.segment.fluid.components = {"nitrogen"};
    c.segment.fluid.mole_fractions = {1.0};
    c.segment.fluid.phases = PhaseModel::Vapour;
    c.segment.pipe.diameter = line == ReliefLineKind::Inlet ? 0.0779 : 0.1541;
    c.segment.pipe.length = line == ReliefLineKind::Inlet ? 1.5 : 40.0;
    c.segment.pipe.roughness = 4.5e-5;
    c.line = line;
    c.set_pressure = 11.0e5 + kAtmosphere;
    c.relieving_pressure = 1.1 * 11.0e5 + kAtmosphere;
    c.relieving_temperature = 300.0;
    c.relief_rate = 3.0;
    c.back_pressure = 1.5e5;
    return c;
}

// An inlet line from the vessel: the pressure at the valve and the inlet loss as a percentage
// of the set pressure above the atmosphere.
TEST(ReliefLines, InletLineLoss) {
    ReliefLineCase c = nitrogen_relief(ReliefLineKind::Inlet);
    c.segment.fittings.list = {{.kind = FittingKind::Entrance}, {.kind = FittingKind::Elbow}};
    const auto r = run_relief_line(c);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->segment.ierr, 0) << r->segment.status;
    EXPECT_EQ(r->segment.inlet.pressure, c.relieving_pressure);
    const double loss = c.relieving_pressure - r->segment.outlet.pressure;
    EXPECT_NEAR(r->pressure_change, loss, 1e-9 * loss);
    EXPECT_NEAR(r->percent_of_set, 100.0 * loss / 11.0e5, 1e-9);
    EXPECT_GT(r->percent_of_set, 0.1);
    EXPECT_LT(r->outlet_mach, 1.0);
}

// A discharge line to a header at 1.5 bar: the outlet state is the relieved gas expanded at
// constant enthalpy (nitrogen cools), the valve outlet above the header by the built-up back
// pressure, the outlet Mach number from the gas's speed of sound (within 2 % of the ideal-gas
// value at 1.5 bar).
TEST(ReliefLines, DischargeLineBackPressure) {
    ReliefLineCase c = nitrogen_relief(ReliefLineKind::Discharge);
    c.segment.fittings.list = {{.kind = FittingKind::Elbow, .count = 6}, {.kind = FittingKind::Exit}};
    const auto r = run_relief_line(c);
    ASSERT_TRUE(r.ok()) << r.error();
    const SegmentResult& s = r->segment;
    ASSERT_EQ(s.ierr, 0) << s.status;
    EXPECT_EQ(s.known_end, KnownEnd::Outlet);
    EXPECT_EQ(s.outlet.pressure, c.back_pressure);
    EXPECT_LT(s.outlet.temperature, c.relieving_temperature - 1.0);
    EXPECT_GT(r->pressure_change, 0.0);
    EXPECT_NEAR(r->pressure_change, s.inlet.pressure - c.back_pressure, 1e-9 * r->pressure_change);
    const double ideal = std::sqrt(1.4 * 8314.46 * s.outlet.temperature / 28.0134);
    EXPECT_NEAR(r->outlet_sonic_velocity, ideal, 0.02 * ideal);
    EXPECT_NEAR(r->outlet_mach, s.outlet.velocity / r->outlet_sonic_velocity, 1e-12);
    EXPECT_GT(r->outlet_mach, 0.05);
    EXPECT_LT(r->outlet_mach, 1.0);

    ReliefLineCase bad = c;
    bad.back_pressure = c.relieving_pressure * 1.1;
    EXPECT_FALSE(run_relief_line(bad).ok());
    bad = c;
    bad.set_pressure = 0.5e5;
    EXPECT_FALSE(run_relief_line(bad).ok());
}

// A discharge line on property tables: the built-up back pressure of the flashes; the table kept
// and reused by the next call without its grid flashes; a grid that leaves out the known end is
// not used (the relief-line entry uses a table only around its known end), and says so.
TEST(ReliefLines, DischargeLineOnTables) {
    ReliefLineCase c = nitrogen_relief(ReliefLineKind::Discharge);
    c.segment.fittings.list = {{.kind = FittingKind::Elbow, .count = 6}, {.kind = FittingKind::Exit}};
    struct Outcome {
        ReliefLineResult r;
        int64_t flashes = 0;
    };
    auto run = [](const ReliefLineCase& k) {
        refhost::services::reset_flash_timing();
        auto r = run_relief_line(k);
        Outcome o;
        o.flashes = refhost::services::flash_timing().calls;
        EXPECT_TRUE(r.ok()) << r.error();
        if (!r.ok()) return o;
        EXPECT_EQ(r->segment.ierr, 0) << r->segment.status;
        o.r = *r;
        return o;
    };
    const Outcome rigorous = run(c);
    ReliefLineCase tables = c;
    tables.segment.properties.model = PropertyModel::Tables;
    tables.segment.properties.keep_table = true;
    const Outcome built = run(tables);
    const PropertyOutcome& p = built.r.segment.properties;
    ASSERT_TRUE(p.tables) << p.abandoned;
    EXPECT_EQ(p.grid.pressures.size(), 15u);
    EXPECT_NEAR(built.r.pressure_change, rigorous.r.pressure_change, 0.005 * rigorous.r.pressure_change);
    ASSERT_GT(p.saved_table, 0);

    tables.segment.properties.keep_table = false;
    tables.segment.properties.saved_table = p.saved_table;
    const Outcome reused = run(tables);
    EXPECT_TRUE(reused.r.segment.properties.reloaded) << reused.r.segment.properties.abandoned;
    EXPECT_EQ(reused.r.pressure_change, built.r.pressure_change);
    EXPECT_EQ(built.flashes - reused.flashes, static_cast<int64_t>(15 * p.grid.temperatures.size()));
    EXPECT_TRUE(release_table(p.saved_table));
    EXPECT_EQ(run(tables).r.segment.properties.abandoned.rfind("no saved table was given", 0), 0u);

    tables.segment.properties.saved_table.reset();
    tables.segment.properties.grid = PropertyGrid{{3e5, 6e5, 10e5}, {250.0, 300.0}};
    const Outcome outside = run(tables);
    EXPECT_FALSE(outside.r.segment.properties.tables);
    EXPECT_NE(outside.r.segment.properties.abandoned.find("lies outside the tables' range (3 to 10 bar, 250 to 300 K)"),
              std::string::npos)
        << outside.r.segment.properties.abandoned;
    EXPECT_EQ(outside.r.pressure_change, rigorous.r.pressure_change);
}

}  // namespace
