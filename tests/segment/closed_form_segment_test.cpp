// The closed-form equations and the constant-gradient estimate as the host runs them (segment
// entry, driver, reference host): against the rigorous march on a long horizontal gas line, in
// both directions, on a short line where the estimate meets the march to third order in the
// length, and the failures that come back without results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "refhost/app/segment.h"

namespace {

namespace app = refhost::app;

constexpr double kDegC = 273.15;

// The example gas transmission line (examples/gas_transmission.toml) held at 40 degC: 50 km of
// 23 in carrying 110 kg/s of dry natural gas from 70 bar.
app::SegmentCase gas_line(double length = 50e3) {
    app::SegmentCase c;
    c.fluid.components = {"methane", "ethane", "propane", "n-butane", "nitrogen", "carbon-dioxide"};
    c.fluid.mole_fractions = {0.900, 0.050, 0.015, 0.005, 0.015, 0.015};
    c.known = {app::KnownEnd::Inlet, 70e5, 40.0 + kDegC, 110.0, app::FlowBasis::Mass};
    c.pipe.diameter = 23 * 0.0254;
    c.pipe.length = length;
    c.pipe.roughness = 0.02e-3;
    c.method.profile_points = 0;
    return c;
}

app::SegmentResult run(const app::SegmentCase& c) {
    app::Result<app::SegmentResult> r = app::run_segment(c);
    EXPECT_TRUE(r) << r.error();
    return r ? *r : app::SegmentResult{};
}

app::SegmentCase with_equation(app::SegmentCase c, int key) {
    c.method.equation = key;
    return c;
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(ClosedFormSegment, GasEquationsBesideTheMarch) {
    // The march with the Colebrook factor at Re 2E7 loses 15.2 bar. AGA's fully turbulent factor
    // and the Smith equation's fully rough one are 2 percent lower than Colebrook's there, and
    // each uses Z at one mean pressure: within a few percent of the march. Weymouth's factor,
    // which grows with d^(1/6) only, is the conservative one (a larger drop); the Panhandle
    // equations at an efficiency of 1 the optimistic ones; Oliphant's, written for small lines,
    // loses far more in a 23 in line.
    const app::SegmentResult march = run(gas_line());
    ASSERT_TRUE(march.ok()) << march.status;
    struct Band { int key; const char* name; double lo, hi; };
    const Band bands[] = {
        {1, "Smith", 0.95, 1.0},     {3, "AGA", 0.95, 1.0},           {2, "Weymouth", 1.05, 1.20},
        {5, "Panhandle A", 0.65, 0.9}, {6, "Panhandle B", 0.65, 0.9}, {4, "Oliphant", 2.0, 3.0},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.name);
        const app::SegmentResult r = run(with_equation(gas_line(), b.key));
        ASSERT_TRUE(r.ok()) << r.status;
        ASSERT_TRUE(r.stored);
        const double ratio = r.dp_total / march.dp_total;
        EXPECT_GT(ratio, b.lo);
        EXPECT_LT(ratio, b.hi);
        // The whole drop is friction on a level line; the closed forms know no acceleration.
        EXPECT_NEAR(r.dp_elevation, 0.0, 1e-6);
        EXPECT_EQ(r.dp_acceleration, 0.0);
        EXPECT_NEAR(r.inlet.pressure - r.outlet.pressure, r.dp_total, 1e-6 * r.dp_total);
        EXPECT_EQ(r.outlet.regime, 11);
        EXPECT_NEAR(r.outlet.temperature, r.inlet.temperature, 1e-4);
        EXPECT_GT(r.outlet.velocity, r.inlet.velocity);
        // Smith warns that it was meant for inclined lines; the others have nothing to say.
        EXPECT_EQ(!r.messages.empty(), b.key == 1);
    }
}

TEST(ClosedFormSegment, UpstreamInvertsDownstream) {
    for (int key : {3, 5, 7}) {
        SCOPED_TRACE(key);
        app::SegmentCase down = with_equation(gas_line(), key);
        if (key == 7) {  // a water main of 2 km by Hazen-Williams, C = 120, climbing 30 m
            down.fluid.components = {"water"};
            down.fluid.mole_fractions = {1.0};
            down.fluid.phases = app::PhaseModel::Liquid;
            down.known = {app::KnownEnd::Inlet, 8e5, 15.0 + kDegC, 200.0, app::FlowBasis::Mass};
            down.pipe.diameter = 0.4;
            down.pipe.length = 2e3;
            down.pipe.inclination = std::asin(30.0 / 2e3);
            down.pipe.efficiency = 120.0;
        }
        const app::SegmentResult d = run(down);
        ASSERT_TRUE(d.ok()) << d.status;
        app::SegmentCase up = down;
        up.known.end = app::KnownEnd::Outlet;
        up.known.pressure = d.outlet.pressure;
        up.known.temperature = d.outlet.temperature;
        const app::SegmentResult u = run(up);
        ASSERT_TRUE(u.ok()) << u.status;
        EXPECT_NEAR(u.inlet.pressure, down.known.pressure, 2e-5 * down.known.pressure);
        EXPECT_NEAR(u.dp_elevation, d.dp_elevation, 1e-3 * std::fabs(d.dp_elevation) + 1.0);
    }
}

TEST(ClosedFormSegment, ConstantGradientMeetsTheMarchOnAShortLine) {
    // The mean of the two extrapolations is Heun's step: against a march integrated to 1E-10 its
    // error falls eightfold with each halving of the length (0.3 Pa of 107 kPa over 4 km).
    double previous = 0.0;
    for (double length : {4000.0, 2000.0, 1000.0}) {
        SCOPED_TRACE(length);
        app::SegmentCase c = gas_line(length);
        c.method.ode_tolerance = 1e-10;
        const app::SegmentResult march = run(c);
        const app::SegmentResult cdp = run(with_equation(c, -1));
        ASSERT_TRUE(cdp.ok()) << cdp.status;
        const double error = std::fabs(cdp.outlet.pressure - march.outlet.pressure);
        EXPECT_LT(error, 1e-5 * march.dp_total);
        if (previous > 0.0) {
            EXPECT_GT(previous / error, 6.0);
            EXPECT_LT(previous / error, 11.0);
        }
        previous = error;
        EXPECT_NEAR(cdp.dp_friction + cdp.dp_elevation + cdp.dp_acceleration, cdp.dp_total, 1e-9 * cdp.dp_total);
        EXPECT_GT(cdp.dp_acceleration, 0.0);
        EXPECT_TRUE(cdp.messages.empty());   // no tolerance given: no comparison of the two
    }

    // On the whole line the two estimates part by 8 percent of the pressure: a tolerance of 5
    // percent warns, and the host sees the block status -37; the results still stand.
    app::SegmentCase c = with_equation(gas_line(), -1);
    c.method.estimate_tolerance = 0.05;
    const app::SegmentResult r = run(c);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(r.istat, -37);
    EXPECT_TRUE(has_line(r.messages, "CONDITIONS DIFFER BY MORE THAN SPECIFIED FRACTION."));
    c.method.estimate_tolerance = 0.5;
    EXPECT_EQ(run(c).istat, -9999);
}

TEST(ClosedFormSegment, FailuresStoreNothing) {
    struct Case {
        const char* name;
        app::SegmentCase c;
        int64_t ierr;
        const char* message;
    };
    app::SegmentCase too_much = with_equation(gas_line(), 2);
    too_much.known.flow = 1000.0;
    app::SegmentCase gas_hw = with_equation(gas_line(), 7);
    app::SegmentCase thermal = with_equation(gas_line(), 3);
    thermal.thermal.mode = app::ThermalMode::EnergyBalance;
    thermal.thermal.ambient_inlet = thermal.thermal.ambient_outlet = 10.0 + kDegC;
    thermal.thermal.u = 2.5;
    const Case cases[] = {
        {"a rate above what the line carries", too_much, 20, "THE MAXIMUM RATE PREDICTED BY THE WEYMOUTH"},
        {"a gas given to Hazen-Williams", gas_hw, 20, "THE HAZEN-WILLIAMS EQUATION IS APPLICABLE TO LIQUID"},
        {"a closed form with the energy balance", thermal, 23, "THERMAL OPTION MAY NOT BE USED WITH A CLOSED-FORM"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const app::SegmentResult r = run(k.c);
        EXPECT_EQ(r.ierr, k.ierr);
        EXPECT_FALSE(r.stored);
        EXPECT_TRUE(std::isnan(r.dp_total));
        EXPECT_TRUE(std::isnan(r.outlet.pressure));
        EXPECT_TRUE(has_line(r.messages, k.message));
    }
}

// A run takes over the fluid of the run before when it is the same fluid: its results are, to
// the bit, those of the run before it, which built the fluid afresh after a run of another fluid;
// for a closed form and for the march with a profile.
TEST(ClosedFormSegment, RunsOnTheSameFluidRepeatToTheBit) {
    auto words = [](const app::SegmentResult& r) {
        std::vector<double> w(r.result_words.begin(), r.result_words.end());
        for (const app::EndResult* e : {&r.inlet, &r.outlet})
            w.insert(w.end(), {e->pressure, e->temperature, e->enthalpy, e->vapour_fraction, e->density});
        for (const app::ProfileRow& p : r.profile) w.insert(w.end(), {p.distance, p.pressure, p.temperature, p.density});
        return w;
    };
    app::SegmentCase march = gas_line();
    march.method.profile_points = 11;
    app::SegmentCase other = gas_line();
    other.fluid.mole_fractions = {0.850, 0.100, 0.015, 0.005, 0.015, 0.015};
    for (const app::SegmentCase& c : {with_equation(gas_line(), 2), march}) {
        ASSERT_TRUE(run(other).ok());
        const app::SegmentResult fresh = run(c);
        ASSERT_TRUE(fresh.ok()) << fresh.status;
        const app::SegmentResult again = run(c);
        const std::vector<double> expected = words(fresh), w = words(again);
        ASSERT_EQ(w.size(), expected.size());
        EXPECT_EQ(std::memcmp(w.data(), expected.data(), sizeof(double) * w.size()), 0);
        EXPECT_EQ(again.messages, fresh.messages);
    }
}

}  // namespace
