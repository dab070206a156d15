// The typed entry and the C entry of libpipeseg.so, through the shared library alone: a line cut
// into segments gives the line, an upstream pipeline inverts the downstream one, a failing
// segment keeps the ones before it, and bad cases are refused with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/json_reader.h"
#include "pipeseg/pipeseg.hpp"
#include "pipeseg/run.h"

namespace {

pipeseg::Case nitrogen(std::vector<double> lengths) {
    pipeseg::Case c;
    c.fluid.components = {"nitrogen"};
    c.fluid.mole_fractions = {1.0};
    c.fluid.phases = pipeseg::Phases::Vapour;
    c.known = {.pressure = 10.0e5, .temperature = 300.0, .flow = 1.5};
    for (double l : lengths) c.segments.push_back({.diameter = 0.1, .length = l, .roughness = 4.5e-5});
    c.method.ode_tolerance = 1e-6;
    c.method.profile_points = 21;
    return c;
}

TEST(TypedEntry, ALineCutIntoSegmentsGivesTheLineAndOneProfile) {
    const pipeseg::Result whole = pipeseg::run(nitrogen({1000.0}));
    const pipeseg::Result cut = pipeseg::run(nitrogen({400.0, 600.0}));
    ASSERT_TRUE(whole.ok()) << whole.error << whole.status;
    ASSERT_TRUE(cut.ok()) << cut.error << cut.status;
    ASSERT_EQ(cut.segments.size(), 2u);
    EXPECT_NEAR(cut.outlet.pressure, whole.outlet.pressure, 1e-5 * whole.outlet.pressure);
    EXPECT_NEAR(cut.dp.total, whole.dp.total, 1e-3 * whole.dp.total);
    // The second segment starts where the first ends, and the line's parts are their sums.
    EXPECT_NEAR(cut.segments[1].inlet.pressure, cut.segments[0].outlet.pressure, 1e-6);
    EXPECT_DOUBLE_EQ(cut.dp.friction, cut.segments[0].dp.friction + cut.segments[1].dp.friction);
    EXPECT_DOUBLE_EQ(cut.dp.total, cut.segments[0].dp.total + cut.segments[1].dp.total);
    EXPECT_NEAR(cut.inlet.pressure, 10.0e5, 1e-6);

    // 21 points a segment, the distance from the line's inlet; the second segment's inlet point
    // follows the first one's outlet point at the same place and pressure.
    ASSERT_EQ(cut.profile.size(), 42u);
    EXPECT_EQ(cut.profile.front().distance, 0.0);
    EXPECT_DOUBLE_EQ(cut.profile[20].distance, 400.0);
    EXPECT_DOUBLE_EQ(cut.profile[21].distance, 400.0);
    EXPECT_NEAR(cut.profile[21].pressure, cut.profile[20].pressure, 1e-6 * cut.profile[20].pressure);
    EXPECT_DOUBLE_EQ(cut.profile.back().distance, 1000.0);
    for (size_t i = 1; i < cut.profile.size(); ++i) {
        if (i == 21) continue;
        EXPECT_GT(cut.profile[i].distance, cut.profile[i - 1].distance);
        EXPECT_LT(cut.profile[i].pressure, cut.profile[i - 1].pressure);
    }
    EXPECT_NEAR(cut.profile.back().pressure, cut.outlet.pressure, 1e-8 * cut.outlet.pressure);
}

TEST(TypedEntry, AnUpstreamPipelineInvertsTheDownstreamOne) {
    pipeseg::Case c;
    c.fluid.components = {"methane", "ethane", "propane"};
    c.fluid.mole_fractions = {0.90, 0.07, 0.03};
    c.known = {.pressure = 60.0e5, .temperature = 320.0, .flow = 20.0};
    c.segments.push_back({.diameter = 0.30, .length = 4000.0, .inclination = 0.02, .thermal = pipeseg::Thermal::EnergyBalance,
                          .ambient_inlet = 285.0, .ambient_outlet = 285.0, .u = 3.0});
    c.segments.push_back({.diameter = 0.25, .length = 3000.0, .inclination = -0.01, .thermal = pipeseg::Thermal::EnergyBalance,
                          .ambient_inlet = 285.0, .ambient_outlet = 280.0, .u = 3.0});
    c.method.ode_tolerance = 1e-7;
    const pipeseg::Result down = pipeseg::run(c);
    ASSERT_TRUE(down.ok()) << down.error << down.status;

    c.known.end = pipeseg::End::Outlet;
    c.known.pressure = down.outlet.pressure;
    c.known.temperature = down.outlet.temperature;
    const pipeseg::Result up = pipeseg::run(c);
    ASSERT_TRUE(up.ok()) << up.error << up.status;
    ASSERT_EQ(up.segments.size(), 2u);
    EXPECT_NEAR(up.inlet.pressure, 60.0e5, 1e-4 * 60.0e5);
    EXPECT_NEAR(up.inlet.temperature, 320.0, 0.05);
    EXPECT_NEAR(up.segments[0].outlet.pressure, down.segments[0].outlet.pressure, 1e-4 * 60.0e5);
    EXPECT_NEAR(up.dp.total, down.dp.total, 1e-3 * down.dp.total);
    // The profile runs in the direction of flow.
    ASSERT_FALSE(up.profile.empty());
    EXPECT_DOUBLE_EQ(up.profile.back().distance, 7000.0);
    EXPECT_NEAR(up.profile.front().pressure, up.inlet.pressure, 1e-8 * up.inlet.pressure);
}

TEST(TypedEntry, AFailingSegmentKeepsTheSegmentsBeforeIt) {
    // The second segment is far too long for its pressure.
    pipeseg::Case c = nitrogen({500.0, 2.0e6});
    const pipeseg::Result r = pipeseg::run(c);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.segments.size(), 2u);
    EXPECT_TRUE(r.segments[0].ok());
    EXPECT_FALSE(r.segments[1].ok());
    EXPECT_NE(r.ierr, 0);
    EXPECT_EQ(r.status.rfind("segment 2 of 2: ", 0), 0u) << r.status;
    EXPECT_TRUE(std::isnan(r.outlet.pressure));
    EXPECT_GE(r.profile.size(), 21u);   // the first segment's points at least
}

TEST(TypedEntry, BadCasesAreRefusedWithTheReason) {
    struct Bad {
        const char* what;
        pipeseg::Case c;
        const char* message;
    };
    pipeseg::Case unknown = nitrogen({100.0});
    unknown.fluid.components = {"unobtainium"};
    pipeseg::Case negative = nitrogen({100.0, -1.0});
    pipeseg::Case hot = nitrogen({100.0});
    hot.known.temperature = std::nan("");
    const Bad cases[] = {
        {"no segments", nitrogen({}), "the case has no segments"},
        {"unknown component", unknown, "unobtainium"},
        {"negative length", negative, "segment 2 of 2: the length must be a positive number"},
        {"temperature not a number", hot, "the known temperature must be a positive number"},
    };
    for (const Bad& b : cases) {
        const pipeseg::Result r = pipeseg::run(b.c);
        EXPECT_FALSE(r.ok()) << b.what;
        EXPECT_NE(r.error.find(b.message), std::string::npos) << b.what << ": " << r.error;
    }
}

TEST(CEntry, RunsTheTypedCaseAndFillsTheProfileAsFarAsItReaches) {
    const char* names[] = {"nitrogen"};
    const double z[] = {1.0};
    const PIPESEG_SEGMENT segs[] = {
        {.diameter = 0.1, .length = 400.0, .roughness = 4.5e-5, .efficiency = NAN},
        {.diameter = 0.1, .length = 600.0, .roughness = 4.5e-5, .efficiency = NAN},
    };
    PIPESEG_CASE c{.ncomp = 1, .components = names, .mole_fractions = z, .phases = 1, .pressure = 10.0e5,
                   .temperature = 300.0, .flow = 1.5, .nsegments = 2, .segments = segs, .profile_points = 21};
    PIPESEG_RESULT r;
    std::vector<double> profile(10 * PIPESEG_PROFILE_COLUMNS, -1.0);
    const int64_t capacity = 9;
    ASSERT_EQ(pipeseg_run(&c, &r, profile.data(), &capacity), PIPESEG_RUN_CALCULATED) << r.status;
    EXPECT_EQ(r.ok, -1);

    pipeseg::Case typed = nitrogen({400.0, 600.0});
    typed.method.ode_tolerance.reset();   // the C entry leaves the tolerance at the engine's default
    const pipeseg::Result t = pipeseg::run(typed);
    EXPECT_EQ(r.outlet.pressure, t.outlet.pressure);
    EXPECT_EQ(r.dp_total, t.dp.total);
    EXPECT_EQ(r.nprofile, 42);
    EXPECT_EQ(profile[8 * PIPESEG_PROFILE_COLUMNS + 2], t.profile[8].pressure);
    EXPECT_EQ(profile[9 * PIPESEG_PROFILE_COLUMNS], -1.0);   // beyond the capacity: untouched

    // Refusals: a null pointer, and a case the typed entry refuses.
    EXPECT_EQ(pipeseg_run(nullptr, &r, nullptr, nullptr), PIPESEG_RUN_REFUSED);
    c.nsegments = 0;
    EXPECT_EQ(pipeseg_run(&c, &r, nullptr, nullptr), PIPESEG_RUN_REFUSED);
    EXPECT_STREQ(r.status, "the case has no segments");
    EXPECT_EQ(r.ok, 0);
}

// ---- What a case file says, said in the typed case ---------------------------------------

using pipeseg::cli::testing::JsonValue;

// The JSON of the pipeseg program for a case file (SI numbers throughout).
JsonValue program_json(const std::string& name, const std::string& toml) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pipeseg_typed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".toml"), json = dir / (name + ".json");
    std::ofstream(file) << toml;
    const std::string command = std::string(PIPSEG_PROGRAM) + " run " + file.string() + " --json " + json.string() +
                                " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    std::stringstream text;
    text << std::ifstream(json).rdbuf();
    std::filesystem::remove_all(dir);
    return pipeseg::cli::testing::read_json(text.str());
}

// The typed result against the program's: both ends, the parts of the drop, each segment.
void expect_same(const pipeseg::Result& r, const JsonValue& d, const std::string& name) {
    ASSERT_TRUE(r.ok()) << name << ": " << r.error << r.status;
    ASSERT_TRUE(d["status"]["ok"].boolean()) << name << ": " << d["status"]["text"].string();
    auto same = [&](double typed, const JsonValue& v, const char* what) {
        if (v.is_null()) EXPECT_TRUE(std::isnan(typed)) << name << " " << what << " " << typed;
        else EXPECT_NEAR(typed, v.number(), 1e-12 * std::fabs(v.number())) << name << " " << what;
    };
    same(r.outlet.pressure, d["outlet"]["pressure"], "outlet pressure");
    same(r.outlet.temperature, d["outlet"]["temperature"], "outlet temperature");
    same(r.dp.friction, d["totals"]["pressure_drop"]["friction"], "friction");
    same(r.dp.elevation, d["totals"]["pressure_drop"]["elevation"], "elevation");
    same(r.dp.acceleration, d["totals"]["pressure_drop"]["acceleration"], "acceleration");
    const auto& segments = d["segments"].array();
    ASSERT_EQ(r.segments.size(), segments.size()) << name;
    for (size_t i = 0; i < segments.size(); ++i) {
        same(r.segments[i].outlet.pressure, segments[i]["outlet"]["pressure"], "segment outlet pressure");
        EXPECT_EQ(r.segments[i].tables, segments[i]["properties"]["model"].string() == "tables") << name << " " << i;
        if (segments[i]["equivalent_length"].is_null()) EXPECT_FALSE(r.segments[i].equivalent_length) << name;
        else same(r.segments[i].equivalent_length.value_or(NAN), segments[i]["equivalent_length"], "equivalent length");
    }
    EXPECT_EQ(r.profile.size(), d["profile"]["points"].array().size()) << name;
}

constexpr const char* kGas = "units = \"SI\"\n[fluid]\ncomponents = [\"methane\", \"ethane\", \"propane\", \"n-butane\", "
                             "\"nitrogen\", \"carbon-dioxide\"]\nmole_fractions = [0.9, 0.05, 0.015, 0.005, 0.015, 0.015]\n";

pipeseg::Fluid example_gas() {
    return {{"methane", "ethane", "propane", "n-butane", "nitrogen", "carbon-dioxide"}, {0.9, 0.05, 0.015, 0.005, 0.015, 0.015}};
}

// A closed-form equation, the property tables on a given grid with a segment's own method, and a
// pipe with fittings give through the typed entry what their case files give through the
// program, to the last digits.
TEST(TypedEntry, SaysWhatACaseFileSays) {
    {   // Panhandle A over 50 km, the end temperature given.
        const std::string toml = std::string(kGas) +
                                 "[known]\npressure = 70e5\ntemperature = 313.15\nmass_flow = 110\n"
                                 "[pipe]\ndiameter = 0.5842\nlength = 50e3\nroughness = 2e-5\nefficiency = 0.95\n"
                                 "[thermal]\nmode = \"end-temperature\"\nend_temperature = 292.15\n"
                                 "[method]\nequation = \"panhandle-a\"\n";
        pipeseg::Case c;
        c.fluid = example_gas();
        c.known = {.pressure = 70e5, .temperature = 313.15, .flow = 110.0};
        c.segments.push_back({.diameter = 0.5842, .length = 50e3, .roughness = 2e-5, .efficiency = 0.95,
                              .thermal = pipeseg::Thermal::EndTemperature, .end_temperature = 292.15});
        c.method.equation = pipeseg::Equation::PanhandleA;
        expect_same(pipeseg::run(c), program_json("panhandle", toml), "panhandle-a");
    }
    {   // Two segments on tables of a given grid, the second integrated by the Hamming integrator.
        const std::string toml = std::string(kGas) +
                                 "[known]\npressure = 70e5\ntemperature = 313.15\nmass_flow = 60\n"
                                 "[[segment]]\ndiameter = 0.3\nlength = 5e3\nroughness = 2e-5\n"
                                 "[[segment]]\ndiameter = 0.3\nlength = 5e3\nroughness = 2e-5\ninclination = 0.01\n"
                                 "[segment.method]\nintegrator = \"hamming\"\n"
                                 "[thermal]\nmode = \"energy-balance\"\nambient = 283.15\nu = 2.5\n"
                                 "[properties]\nmodel = \"tables\"\npressures = [40e5, 50e5, 60e5, 72e5]\n"
                                 "temperatures = [270, 290, 300, 320]\n";
        pipeseg::Case c;
        c.fluid = example_gas();
        c.known = {.pressure = 70e5, .temperature = 313.15, .flow = 60.0};
        const pipeseg::Segment s{.diameter = 0.3, .length = 5e3, .roughness = 2e-5,
                                 .thermal = pipeseg::Thermal::EnergyBalance, .u = 2.5};
        c.segments = {s, s};
        c.segments[0].ambient_inlet = c.segments[0].ambient_outlet = 283.15;
        c.segments[1].ambient_inlet = c.segments[1].ambient_outlet = 283.15;
        c.segments[1].inclination = 0.01;
        c.segments[1].method = pipeseg::Method{.integrator = pipeseg::Integrator::Hamming};
        c.properties = {pipeseg::PropertyModel::Tables, {40e5, 50e5, 60e5, 72e5}, {270.0, 290.0, 300.0, 320.0}};
        const pipeseg::Result r = pipeseg::run(c);
        expect_same(r, program_json("tables", toml), "tables");
        ASSERT_EQ(r.segments.size(), 2u);
        EXPECT_TRUE(r.segments[0].tables && r.segments[1].tables) << r.segments[0].tables_given_up;
    }
    {   // The cooling-water line of the examples with its fittings.
        const std::string toml = "units = \"SI\"\n[fluid]\ncomponents = [\"water\"]\nmole_fractions = [1.0]\n"
                                 "phases = \"liquid\"\n[known]\npressure = 5e5\ntemperature = 303.15\nmass_flow = 15\n"
                                 "[pipe]\ndiameter = 0.1023\nlength = 60\ninclination = 0.0667\nroughness = 4.5e-5\n"
                                 "connection = 2\n"
                                 "[[fittings]]\ntype = \"elbow\"\ncount = 8\n[[fittings]]\ntype = \"tee\"\ncount = 2\n"
                                 "[[fittings]]\ntype = \"branch-tee\"\n[[fittings]]\ntype = \"gate-valve\"\ncount = 2\n"
                                 "[[fittings]]\ntype = \"k\"\nk = 2.0\ndiameter = 0.0779\n[[fittings]]\ntype = \"exit\"\n";
        pipeseg::Case c;
        c.fluid = {{"water"}, {1.0}, {}, pipeseg::Phases::Liquid};
        c.known = {.pressure = 5e5, .temperature = 303.15, .flow = 15.0};
        c.segments.push_back({.diameter = 0.1023, .length = 60.0, .inclination = 0.0667, .roughness = 4.5e-5});
        using K = pipeseg::FittingKind;
        c.fittings = {{.kind = K::Elbow, .count = 8}, {.kind = K::Tee, .count = 2}, {.kind = K::BranchTee},
                      {.kind = K::GateValve, .count = 2}, {.kind = K::LossCoefficient, .k = 2.0, .diameter = 0.0779},
                      {.kind = K::Exit}};
        c.fitting_connection = 2;
        const pipeseg::Result r = pipeseg::run(c);
        expect_same(r, program_json("fittings", toml), "fittings");
        ASSERT_EQ(r.segments.size(), 1u);
        EXPECT_GT(r.segments[0].equivalent_length.value_or(0.0), 60.0);
        // Fittings belong to a pipe that is integrated.
        c.method.equation = pipeseg::Equation::HazenWilliams;
        EXPECT_NE(pipeseg::run(c).error.find("a pipe with fittings is integrated"), std::string::npos);
    }
}

TEST(TypedEntry, VersionIsTheProjectVersion) { EXPECT_STREQ(pipeseg::version(), PIPSEG_PROJECT_VERSION); }

}  // namespace
