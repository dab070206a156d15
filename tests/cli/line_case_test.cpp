// Lines in case files and through the program: the units rules as one table, the keys of
// [[segment]] lists, elevation profiles and flow-rate solves with their errors, the example
// lines checked against the physics, the JSON on standard output, and the plots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/case_file.h"
#include "cli_fixture.h"
#include "json_reader.h"

namespace pipeseg::cli::testing {
namespace {

namespace app = refhost::app;

constexpr double kG = 9.80665;

std::string read_text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CaseParse parse(const std::string& text) {
    static const Units units;
    return parse_case(text, "case.toml", units);
}

// ---- Units rules ------------------------------------------------------------------------------

// One rule each: the valid case with one line changed, and either the SI value the case reads
// or the piece of the error it gives.
struct UnitsRule {
    const char* name;
    std::string text;
    double (*read)(const CaseFile&);   // the quantity that the rule is about, SI
    double si;                         // what it must be, when the case is read
    const char* error;                 // else the error's piece
};

void PrintTo(const UnitsRule& r, std::ostream* os) { *os << r.name; }

double known_t(const CaseFile& c) { return c.segment.known.temperature; }
double known_p(const CaseFile& c) { return c.segment.known.pressure; }
double slope(const CaseFile& c) { return c.segment.pipe.inclination; }
double mass_flow(const CaseFile& c) { return c.segment.known.flow; }
double efficiency(const CaseFile& c) { return c.segment.pipe.efficiency.value_or(-1.0); }
double length(const CaseFile& c) { return c.segment.pipe.length; }

std::vector<UnitsRule> units_rules() {
    const std::string v(kValidCase);
    const std::string t = "temperature = \"30 degC\"", p = "pressure = \"50 bar\"", l = "length = \"10 km\"";
    constexpr double atm = 101325.0;
    return {
        // A plain number where the quantity has a unit is refused, showing how to write it;
        // units = "SI" reads it in SI; a plain 0 is zero in every unit but a temperature's.
        {"plain_temperature", with(v, t, "temperature = 55"), known_t, 0,
         "key 'known.temperature': the plain number 55 has no unit: write a temperature with its unit, such as "
         "\"55 degC\" or \"328.15 K\" (or put units = \"SI\" at the top of the case file"},
        {"plain_kelvin_hint", with(v, t, "temperature = 300"), known_t, 0, "such as \"300 K\" or \"26.85 degC\""},
        {"plain_pressure", with(v, p, "pressure = 70"), known_p, 0, "such as \"70 bar\" or \"7e+06 Pa\""},
        {"si_numbers", "units = \"SI\"\n" + with(v, t, "temperature = 328.15"), known_t, 328.15, nullptr},
        {"units_not_si", "units = \"field\"\n" + v, known_t, 0, "key 'units': must be \"SI\""},
        {"plain_zero", v + "[thermal]\nmode = \"energy-balance\"\nambient = \"5 degC\"\nu = 0\n",
         [](const CaseFile& c) { return c.segment.thermal.u; }, 0.0, nullptr},
        {"plain_zero_temperature", with(v, t, "temperature = 0"), known_t, 0, "the plain number 0 has no unit"},
        // A quantity is read whole.
        {"offset", with(v, p, "pressure = \"70 kPa @ 20\""), known_p, 0,
         "\"70 kPa @ 20\" is not one number and one unit: an offset (\"@\") is not part of a quantity"},
        {"second_number", with(v, p, "pressure = \"50 bar 2\""), known_p, 0,
         "a second number (\"2\") is not part of a quantity"},
        {"since", with(v, l, "length = \"10 m since 2000\""), length, 0, "\"since\" is not part of a quantity"},
        {"exponents_are_not_numbers", v + "[thermal]\nmode = \"energy-balance\"\nambient = \"5 degC\"\n"
                                          "u = \"2 W/(m^2 K)\"\n",
         [](const CaseFile& c) { return c.segment.thermal.u; }, 2.0, nullptr},
        // Angles are angles, ratios are ratios; a grade is converted on purpose.
        {"percent_inclination", v + "inclination = \"2 %\"\n", slope, 0,
         "\"2 %\" is not an angle: write it in deg or rad (a slope as a grade is grade = \"2 %\")"},
        {"steradian_inclination", v + "inclination = \"1 sr\"\n", slope, 0, "\"1 sr\" is not an angle"},
        {"degree_inclination", v + "inclination = \"2 deg\"\n", slope, 2.0 * std::numbers::pi / 180.0, nullptr},
        {"grade_percent", v + "grade = \"2 %\"\n", slope, std::atan(0.02), nullptr},
        {"grade_ratio", v + "grade = \"0.02 m/m\"\n", slope, std::atan(0.02), nullptr},
        {"grade_angle", v + "grade = \"2 deg\"\n", slope, 0, "\"2 deg\" is not a grade"},
        {"efficiency_degrees", v + "efficiency = \"90 deg\"\n", efficiency, 0,
         "\"90 deg\" is not a dimensionless number"},
        {"efficiency_percent", v + "efficiency = \"90 %\"\n", efficiency, 0.9, nullptr},
        // Gauge pressures need the atmosphere; absolute marks are read as absolute.
        {"gauge_without_atmosphere", with(v, p, "pressure = \"49 barg\""), known_p, 0,
         "\"49 barg\" is a gauge pressure: state the atmospheric pressure"},
        {"gauge", "atmospheric_pressure = \"1.01325 bar\"\n" + with(v, p, "pressure = \"49 barg\""), known_p,
         49e5 + atm, nullptr},
        {"gauge_psi", "atmospheric_pressure = \"0.95 bar\"\n" + with(v, p, "pressure = \"700 psi(g)\""), known_p,
         700 * 6894.757293168361 + 0.95e5, nullptr},
        {"absolute_mark", with(v, p, "pressure = \"50 bara\""), known_p, 50e5, nullptr},
        {"atmosphere_out_of_range", "atmospheric_pressure = \"3 bar\"\n" + v, known_p, 0,
         "key 'atmospheric_pressure': must lie between 30000 and 110000 Pa"},
        // Volume flows become mass or molar flows through the thermodynamics.
        {"standard_volume_unknown_unit", with(v, "mass_flow = \"20 kg/s\"", "standard_volume_flow = \"3 Nm3/d\""),
         mass_flow, 0, "is not a standard volume flow of gas"},
        {"volume_flow_of_a_pressure", with(v, "mass_flow = \"20 kg/s\"", "volume_flow = \"3 bar\""), mass_flow, 0,
         "\"3 bar\" is not a volume flow"},
    };
}

class UnitsRules : public ::testing::TestWithParam<UnitsRule> {};

TEST_P(UnitsRules, ReadOrRefused) {
    const UnitsRule& r = GetParam();
    const CaseParse c = parse(r.text);
    if (r.error) {
        ASSERT_FALSE(c) << "read as " << r.read(*c.value);
        const std::string line = format_error("case.toml", c.error);
        EXPECT_NE(line.find(r.error), std::string::npos) << line;
    } else {
        ASSERT_TRUE(c) << format_error("case.toml", c.error);
        EXPECT_NEAR(r.read(*c.value), r.si, 1e-12 * std::fabs(r.si) + 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UnitsRules, ::testing::ValuesIn(units_rules()),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard and actual volume flows against the gas law and the density of water.
TEST(FlowsAsVolumes, ConvertThroughTheThermodynamics) {
    // 1 MSm3/d of methane at 15 degC and 1 atm: nearly ideal (Z about 0.998).
    const std::string gas = with(kValidCase, "mass_flow = \"20 kg/s\"", "standard_volume_flow = \"1 MSm3/d\"");
    const CaseParse g = parse(with(gas, "0.95, 0.05", "1.0, 0.0"));
    ASSERT_TRUE(g) << format_error("case.toml", g.error);
    EXPECT_EQ(g.value->segment.known.basis, app::FlowBasis::Molar);
    const double ideal = 1e6 / 86400.0 * 101325.0 / (8314.462618 * 288.15);   // kmol/s
    EXPECT_NEAR(g.value->segment.known.flow, ideal / 0.998, 0.002 * ideal);
    EXPECT_EQ(g.value->flow.form, FlowForm::StandardVolume);
    EXPECT_EQ(g.value->flow.reference_temperature, 288.15);
    // In standard cubic feet, at 60 degF and 14.696 psi; the reference conditions may be given.
    const CaseParse f = parse(with(gas, "\"1 MSm3/d\"", "\"35.3147 MMSCFD\""));
    ASSERT_TRUE(f) << format_error("case.toml", f.error);
    EXPECT_NEAR(f.value->segment.known.flow, g.value->segment.known.flow, 0.005 * g.value->segment.known.flow);
    const CaseParse warm =
        parse(with(gas, "standard_volume_flow", "standard_temperature = \"20 degC\"\nstandard_volume_flow"));
    ASSERT_TRUE(warm) << format_error("case.toml", warm.error);
    EXPECT_NEAR(warm.value->segment.known.flow, g.value->segment.known.flow * 288.15 / 293.15,
                0.001 * g.value->segment.known.flow);
    EXPECT_FALSE(parse(with(kValidCase, "mass_flow = \"20 kg/s\"", "mass_flow = \"20 kg/s\"\nstandard_pressure = "
                                                                   "\"1 bar\"")));

    // 360 m3/h of water at 20 degC and 5 bar: 0.1 m3/s at 998.2 kg/m3.
    const std::string water = "[fluid]\ncomponents = [\"water\"]\nmole_fractions = [1.0]\nphases = \"liquid\"\n"
                              "[known]\npressure = \"5 bar\"\ntemperature = \"20 degC\"\nvolume_flow = \"360 m3/h\"\n"
                              "[pipe]\ndiameter = \"200 mm\"\nlength = \"1 km\"\n";
    const CaseParse w = parse(water);
    ASSERT_TRUE(w) << format_error("case.toml", w.error);
    EXPECT_EQ(w.value->segment.known.basis, app::FlowBasis::Mass);
    EXPECT_NEAR(w.value->segment.known.flow, 0.1 * 998.2, 0.03 * 99.8);
}

// ---- Lines in case files ----------------------------------------------------------------------

// The valid case without its pipe: the head of a line.
const std::string kLineHead = with(kValidCase, "[pipe]\ndiameter = \"12 in\"\nlength = \"10 km\"\n", "");

TEST(LineCases, SegmentsInheritFromTheCase) {
    const CaseParse c = parse(std::string(kLineHead) +
                              "[method]\nholdup = \"hughmark\"\n"
                              "[[segment]]\nlength = \"2 km\"\ndiameter = \"12 in\"\n"
                              "[[segment]]\nlength = \"3 km\"\ndiameter = \"10 in\"\nrise = \"30 m\"\n"
                              "[segment.thermal]\nmode = \"end-temperature\"\nend_temperature = \"20 degC\"\n"
                              "[segment.method]\nholdup = \"beggs-brill\"\n"
                              "[[segment]]\nlength = \"1 km\"\ndiameter = \"10 in\"\ngrade = \"-1 %\"\n");
    ASSERT_TRUE(c) << format_error("case.toml", c.error);
    const CaseFile& f = *c.value;
    EXPECT_EQ(f.layout, Layout::Segments);
    ASSERT_EQ(f.segments.size(), 3u);
    EXPECT_EQ(f.segments[1].pipe.diameter, 0.254);
    EXPECT_NEAR(f.segments[1].pipe.length * std::sin(f.segments[1].pipe.inclination), 30.0, 1e-9);
    EXPECT_NEAR(std::tan(f.segments[2].pipe.inclination), -0.01, 1e-12);
    const std::vector<app::SegmentCase> cases = app::segment_cases(f.line());
    EXPECT_EQ(cases[0].method.holdup_key, app::holdup_key("hughmark"));   // the case's
    EXPECT_EQ(cases[1].method.holdup_key, 1);                             // its own
    EXPECT_EQ(cases[2].method.holdup_key, app::holdup_key("hughmark"));
    EXPECT_EQ(cases[0].thermal.mode, app::ThermalMode::Isothermal);
    EXPECT_EQ(cases[1].thermal.mode, app::ThermalMode::EndTemperature);
    EXPECT_DOUBLE_EQ(cases[1].thermal.end_temperature, 293.15);
}

TEST(LineCases, ProfilesAreCutIntoSegments) {
    const CaseParse c = parse(std::string(kLineHead) +
                              "[profile]\npoints = [[\"0 km\", \"100 m\"], [\"2.5 km\", \"150 m\"], "
                              "[\"4 km\", \"90 m\"]]\ndiameters = [\"12 in\", \"10 in\"]\n"
                              "max_segment_length = \"1 km\"\nroughness = \"0.05 mm\"\n");
    ASSERT_TRUE(c) << format_error("case.toml", c.error);
    const CaseFile& f = *c.value;
    EXPECT_EQ(f.layout, Layout::Profile);
    ASSERT_EQ(f.segments.size(), 5u);   // 3 of 833 m and 2 of 750 m
    EXPECT_NEAR(f.segments[0].pipe.length, 2500.0 / 3.0, 1e-9);
    EXPECT_EQ(f.segments[3].pipe.diameter, 0.254);
    EXPECT_EQ(*f.segments[4].pipe.roughness, 5e-5);
    EXPECT_EQ(f.inlet_elevation, 100.0);
    double rise = 0.0;
    for (const app::LineSegment& s : f.segments) rise += s.pipe.length * std::sin(s.pipe.inclination);
    EXPECT_NEAR(rise, -10.0, 1e-9);
}

struct BadLine {
    const char* name;
    std::string text;
    const char* error;   // after "pipeseg: <path>: "
};

void PrintTo(const BadLine& b, std::ostream* os) { *os << b.name; }

std::vector<BadLine> bad_lines() {
    const std::string h(kLineHead);
    const std::string seg = "[[segment]]\nlength = \"1 km\"\ndiameter = \"12 in\"\n";
    const std::string prof = "[profile]\ndiameter = \"12 in\"\npoints = ";
    return {
        {"zero_length_segment", h + seg + "[[segment]]\nlength = \"0 m\"\ndiameter = \"12 in\"\n",
         "key 'segment[2].length': must be positive (got 0 m)"},
        {"zero_diameter_segment", h + seg + seg + "[[segment]]\nlength = \"1 km\"\ndiameter = \"0 mm\"\n",
         "key 'segment[3].diameter': must be positive (got 0 mm)"},
        {"segment_unknown_key", h + seg + "[[segment]]\nlength = \"1 km\"\ndiameter = \"12 in\"\nconnection = 1\n",
         "key 'segment[2].connection': unknown key"},
        {"segment_thermal_without_mode", h + seg + "[segment.thermal]\nu = \"1 W/(m2 K)\"\n",
         "key 'segment[1].thermal.mode': missing"},
        {"pipe_and_segments", h + "[pipe]\nlength = \"1 km\"\ndiameter = \"12 in\"\n" + seg,
         "key 'segment': give one of [pipe], [[segment]] and [profile], not more"},
        {"segment_not_a_list", "segment = 3\n" + h, "key 'segment': must be an array of tables"},
        {"profile_not_increasing", h + prof + "[[\"0 km\", \"0 m\"], [\"2 km\", \"5 m\"], [\"1.5 km\", \"0 m\"]]\n",
         "key 'profile.points': point 3: the distance 1500 m does not increase from 2000 m"},
        {"profile_repeated_distance", h + prof + "[[\"0 km\", \"0 m\"], [\"2 km\", \"5 m\"], [\"2 km\", \"0 m\"]]\n",
         "key 'profile.points': point 3: the distance 2000 m does not increase from 2000 m"},
        {"profile_too_steep", h + prof + "[[\"0 m\", \"0 m\"], [\"100 m\", \"120 m\"]]\n",
         "key 'profile.points': point 2: the height changes by 120 m over 100 m of pipe"},
        {"profile_not_from_zero", h + prof + "[[\"1 km\", \"0 m\"], [\"2 km\", \"0 m\"]]\n",
         "key 'profile.points': entry 1: the first point is the inlet, at distance 0 (got 1000 m)"},
        {"profile_one_point", h + prof + "[[\"0 km\", \"0 m\"]]\n", "key 'profile.points': needs at least two points"},
        {"profile_plain_numbers", h + prof + "[[0, 0], [1000, 5]]\n",
         "key 'profile.points': entry 2: distance: the plain number 1000 has no unit"},
        {"profile_diameter_count",
         h + "[profile]\ndiameters = [\"12 in\"]\npoints = [[\"0 km\", \"0 m\"], [\"1 km\", \"0 m\"], [\"2 km\", \"0 m\"]]\n",
         "key 'profile.diameters': must be an array of 2 diameters, one for each stretch between two points"},
        {"profile_zero_diameter",
         h + "[profile]\ndiameters = [\"12 in\", \"0 in\"]\npoints = [[\"0 km\", \"0 m\"], [\"1 km\", \"0 m\"], "
             "[\"2 km\", \"0 m\"]]\n",
         "key 'profile.diameters': entry 2: must be positive and at most 10 m (got 0 in)"},
        {"profile_fittings", h + prof + "[[\"0 km\", \"0 m\"], [\"1 km\", \"0 m\"]]\n[[fittings]]\ntype = \"exit\"\n",
         "key 'fittings': belong to a [pipe]: a line of segments has none"},
        {"solve_with_flow", with(h, "mass_flow = \"20 kg/s\"", "mass_flow = \"20 kg/s\"\noutlet_pressure = \"40 bar\"") + seg,
         "key 'known.mass_flow': not used with outlet_pressure"},
        {"solve_outlet_known",
         with(with(h, "mass_flow = \"20 kg/s\"", "outlet_pressure = \"40 bar\""), "[known]", "[known]\nend = \"outlet\"") + seg,
         "key 'known.outlet_pressure': needs end = \"inlet\""},
    };
}

class BadLineCase : public CliTest, public ::testing::WithParamInterface<BadLine> {};

// Each fault: one line on the error stream naming the key, exit 2, nothing written.
TEST_P(BadLineCase, OneLineExitTwoNothingWritten) {
    const BadLine& b = GetParam();
    const std::string file = write("line.toml", b.text);
    const ProgramRun r = run({"run", file, "--json", path("line.json"), "--profile", path("line.csv")});
    EXPECT_EQ(r.status, kExitUsage) << r.out;
    EXPECT_EQ(r.err.rfind("pipeseg: " + file + ": " + b.error, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(files(), std::vector<std::string>{"line.toml"});
}

INSTANTIATE_TEST_SUITE_P(Table, BadLineCase, ::testing::ValuesIn(bad_lines()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The example lines ------------------------------------------------------------------------

JsonValue run_json(const std::string& example_name) {
    std::vector<std::string> args = {"run", example(example_name).string(), "--json", "-"};
    std::vector<std::string_view> v(args.begin(), args.end());
    std::ostringstream out, err;
    const int status = run_program(v, out, err);
    EXPECT_EQ(status, kExitOk) << err.str();
    return read_json(out.str());
}

// Five hills of wet gas: 50 segments in a row; the liquid gathers where the line climbs; the
// totals are the sums of the segments; the heat lost to the cold ground closes the energy
// balance of the ends.
TEST(ExampleLines, HillyWetGasFlowline) {
    const JsonValue d = run_json("hilly_wet_gas_flowline.toml");
    EXPECT_EQ(d["schema_version"].number(), 2.0);
    EXPECT_EQ(d["case"]["layout"].string(), "profile");
    const auto& segs = d["segments"].array();
    ASSERT_EQ(segs.size(), 50u);
    double dp = 0.0, heat = 0.0, up = 0.0, down = 0.0;
    int n_up = 0, n_down = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        const JsonValue& s = segs[i];
        EXPECT_TRUE(s["ok"].boolean()) << i;
        EXPECT_EQ(s["length"].number(), 1000.0);
        dp += s["pressure_drop"]["total"].number();
        heat += s["heat_duty"].number();
        // Two-phase all the way.
        EXPECT_GT(s["outlet"]["vapour_molar_fraction"].number(), 0.0);
        EXPECT_LT(s["outlet"]["vapour_molar_fraction"].number(), 1.0);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(s["inlet"]["pressure"].number(), segs[i - 1]["outlet"]["pressure"].number());
        }
        (s["rise"].number() > 0 ? up : down) += s["holdup"].number();
        ++(s["rise"].number() > 0 ? n_up : n_down);
    }
    EXPECT_GT(up / n_up, down / n_down + 0.01);   // uphill holds up more liquid
    const JsonValue& tot = d["totals"];
    EXPECT_NEAR(tot["pressure_drop"]["total"].number(), dp, 1e-6 * dp);
    EXPECT_NEAR(d["inlet"]["pressure"].number() - d["outlet"]["pressure"].number(), dp, 0.01 * dp);
    EXPECT_NEAR(tot["heat_duty"].number(), heat, 1e-9 * std::fabs(heat));
    EXPECT_LT(heat, 0.0);
    const double m = d["mass_flow"].number();
    const double h_in = d["inlet"]["enthalpy"].number(), h_out = d["outlet"]["enthalpy"].number();
    EXPECT_NEAR(heat, m * (h_out - h_in + kG * 40.0), 1e-6 * std::fabs(heat));
    EXPECT_GT(tot["liquid_volume"].number(), 0.0);
    // The profile runs over the whole line with its elevation.
    const auto& points = d["profile"]["points"].array();
    EXPECT_EQ(points.front()["distance"].number(), 0.0);
    EXPECT_NEAR(points.back()["distance"].number(), 50e3, 1e-6);
    EXPECT_NEAR(points.back()["elevation"].number(), 40.0, 1e-6);
    double highest = 0.0;
    for (const JsonValue& p : points) highest = std::fmax(highest, p["elevation"].number());
    EXPECT_NEAR(highest, 90.0, 1e-6);
}

// The flow between two fixed pressures: found within a dozen whole-line calculations, meeting
// the outlet pressure; the same flow run forward gives the same line.
TEST(ExampleLines, GasTransmissionFlowSolve) {
    const JsonValue d = run_json("gas_transmission_flow.toml");
    const JsonValue& s = d["flow_solve"];
    EXPECT_EQ(s["outcome"].string(), "solved");
    EXPECT_LE(s["calculations"].number(), 12.0);
    EXPECT_EQ(s["trials"].array().size(), static_cast<size_t>(s["calculations"].number()));
    const double m = s["mass_flow"].number();
    EXPECT_NEAR(d["mass_flow"].number(), m, 1e-12 * m);
    EXPECT_NEAR(d["outlet"]["pressure"].number(), 50e5, 1e-4 * 20e5);
    EXPECT_EQ(d["case"]["known"]["flow"]["given"].string(), "solved");

    static const Units units;
    CaseParse c = load_case(example("gas_transmission_flow.toml").string(), units);
    ASSERT_TRUE(c);
    app::PipelineCase forward = c.value->line();
    forward.line.known.flow = m;
    const app::Result<app::PipelineResult> l = app::run_pipeline(forward);
    ASSERT_TRUE(l && l->ok());
    EXPECT_NEAR(l->outlet.pressure, 50e5, 1e-4 * 20e5);
}

// A vertical oil well from its wellhead down: the bottom-hole pressure carries the column of
// oil and gas, more than the gas at the wellhead and less than the oil at the bottom would
// weigh; the temperature runs to the reservoir's.
TEST(ExampleLines, VerticalOilWellFromTheWellhead) {
    const JsonValue d = run_json("oil_well.toml");
    EXPECT_EQ(d["known_end"].string(), "outlet");
    EXPECT_NEAR(d["outlet"]["pressure"].number(), 20e5, 1e-6);
    const double bottom = d["inlet"]["pressure"].number();
    const double rho_top = d["outlet"]["density"].number(), rho_bottom = d["inlet"]["density"].number();
    EXPECT_GT(bottom, 20e5 + rho_top * kG * 2500.0);
    EXPECT_LT(bottom, 20e5 + rho_bottom * kG * 2500.0 + d["totals"]["pressure_drop"]["friction"].number());
    EXPECT_NEAR(d["inlet"]["temperature"].number(), 95.0 + 273.15, 1e-6);
    EXPECT_GT(d["totals"]["pressure_drop"]["elevation"].number(), 0.9 * d["totals"]["pressure_drop"]["total"].number());
    const auto& segs = d["segments"].array();
    ASSERT_EQ(segs.size(), 5u);
    for (size_t i = 1; i < segs.size(); ++i) {   // upstream: each segment ends where the next begins
        EXPECT_DOUBLE_EQ(segs[i - 1]["outlet"]["pressure"].number(), segs[i]["inlet"]["pressure"].number());
    }
}

// ---- The program ------------------------------------------------------------------------------

// --json - writes the JSON, and only the JSON, to standard output.
TEST_F(CliTest, JsonToStandardOutput) {
    const std::string file = write("line.toml", std::string(kValidCase));
    const ProgramRun r = run({"run", file, "--json", "-"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const JsonValue d = read_json(r.out);
    EXPECT_EQ(d["schema_version"].number(), 2.0);
    EXPECT_TRUE(d["status"]["ok"].boolean());
    EXPECT_EQ(files(), std::vector<std::string>{"line.toml"});
}

// An outlet pressure no flow can reach is a fault of the case: the key, exit 2, nothing written.
TEST_F(CliTest, FlowSolveOutletAboveTheInletOfALevelLine) {
    const std::string file = write("line.toml", with(kValidCase, "mass_flow = \"20 kg/s\"", "outlet_pressure = \"55 bar\""));
    const ProgramRun r = run({"run", file, "--json", path("line.json")});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, "pipeseg: " + file +
                         ": key 'known.outlet_pressure': no flow reaches an outlet pressure of 55.0000 bar from 50.0000 "
                         "bar at the inlet: the line is level, so the outlet pressure must be below the inlet "
                         "pressure\n");
    EXPECT_EQ(files(), std::vector<std::string>{"line.toml"});
}

// A flow-rate solve of a gas reports the flow found also as a standard volume flow, at 15 degC
// and 101.325 kPa or at the reference conditions the case gives: stated as the flow of the same
// line, that volume takes it back to the outlet pressure asked for. A liquid gets none.
TEST_F(CliTest, FlowSolveOfAGasGivesTheStandardVolumeFlow) {
    const std::string gas = with(kValidCase, "mass_flow = \"20 kg/s\"", "outlet_pressure = \"45 bar\"");
    auto solve = [&](const std::string& name, const std::string& text) {
        const ProgramRun r = run({"run", write(name + ".toml", text), "--json", path(name + ".json")});
        EXPECT_EQ(r.status, kExitOk) << name << r.err;
        return std::pair{r.out, read_json(read_text(path(name + ".json")))};
    };
    const auto [report, d] = solve("gas", gas);
    const JsonValue& s = d["flow_solve"];
    const double q = s["standard_volume_flow"].number(), m = s["mass_flow"].number();
    ASSERT_GT(q, 0.0) << report;
    EXPECT_EQ(s["reference_temperature"].number(), 288.15);
    EXPECT_EQ(s["reference_pressure"].number(), 101325.0);
    // Nearly an ideal gas there: 0.95 methane, 0.05 ethane, 16.744 kg/kmol.
    const double ideal = 16.744 * 101325.0 / (8314.462618 * 288.15);
    EXPECT_NEAR(m / q, ideal, 0.005 * ideal);
    char shown[96];
    std::snprintf(shown, sizeof shown, "found %.6g kg/s, %.6g MSm3/d at 15.00 degC and 101.325 kPa, in ", m,
                  q * 86400.0 / 1e6);
    EXPECT_NE(report.find(shown), std::string::npos) << report;

    char flow[64];
    std::snprintf(flow, sizeof flow, "standard_volume_flow = \"%.17g Sm3/s\"", q);
    const auto [back_report, back] = solve("back", with(kValidCase, "mass_flow = \"20 kg/s\"", flow));
    EXPECT_NEAR(back["outlet"]["pressure"].number(), 45e5, 1e-4 * 5e5) << back_report;

    // At 60 degF the same flow is the larger volume of the warmer gas.
    const auto [warm_report, warm] =
        solve("warm", with(gas, "outlet_pressure", "standard_temperature = \"60 degF\"\noutlet_pressure"));
    EXPECT_NEAR(warm["flow_solve"]["reference_temperature"].number(), 288.705555555555556, 1e-9);
    EXPECT_NEAR(warm["flow_solve"]["standard_volume_flow"].number() / q, 288.705555555555556 / 288.15, 2e-4);

    const std::string water = "[fluid]\ncomponents = [\"water\"]\nmole_fractions = [1.0]\nphases = \"liquid\"\n"
                              "[known]\npressure = \"5 bar\"\ntemperature = \"20 degC\"\noutlet_pressure = \"4 bar\"\n"
                              "[pipe]\ndiameter = \"200 mm\"\nlength = \"1 km\"\n";
    const auto [water_report, w] = solve("water", water);
    EXPECT_TRUE(w["flow_solve"]["standard_volume_flow"].is_null());
    EXPECT_TRUE(w["flow_solve"]["reference_temperature"].is_null());
    EXPECT_EQ(water_report.find("Sm3/d"), std::string::npos) << water_report;
}

// --plot draws the profile as SVG or PNG; a file of another kind, or no gnuplot, writes nothing.
TEST_F(CliTest, PlotsAreDrawn) {
    const std::string file = write("line.toml", std::string(kValidCase) + "[method]\nprofile_points = 11\n");
    const ProgramRun svg = run({"run", file, "--plot", path("line.svg")});
    ASSERT_EQ(svg.status, kExitOk) << svg.err;
    const std::string text = read_text(path("line.svg"));
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("pressure (bar)"), std::string::npos);
    EXPECT_NE(text.find("elevation (m)"), std::string::npos);
    const ProgramRun png = run({"run", file, "--plot=" + path("line.png")});
    ASSERT_EQ(png.status, kExitOk) << png.err;
    const std::string image = read_text(path("line.png"));
    ASSERT_GT(image.size(), 1000u);
    EXPECT_EQ(image.substr(1, 3), "PNG");

    const ProgramRun other = run({"run", file, "--plot", path("line.pdf")});
    EXPECT_EQ(other.status, kExitUsage);
    EXPECT_NE(other.err.find("must end in .svg or .png"), std::string::npos);
    ::setenv("GNUPLOT", "/nonexistent/gnuplot", 1);
    const ProgramRun none = run({"run", file, "--plot", path("again.svg")});
    ::unsetenv("GNUPLOT");
    EXPECT_EQ(none.status, kExitCalculation);
    EXPECT_NE(none.err.find("the plot needs gnuplot"), std::string::npos) << none.err;
    std::vector<std::string> names = files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"line.png", "line.svg", "line.toml"}));
}

}  // namespace
}  // namespace pipeseg::cli::testing
