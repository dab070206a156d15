// Bad case files: every one gets one line on the error stream naming the file, the key and what
// is wrong, exit status 2, nothing on standard output and no JSON file.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "cli/case_file.h"
#include "cli_fixture.h"

namespace pipeseg::cli::testing {
namespace {

struct BadCase {
    const char* name;
    std::string text;
    std::string expected;   // the error line after "pipeseg: <path>: "
    bool exact = true;      // else: expected is a prefix of it
};

std::vector<BadCase> bad_cases() {
    const std::string v(kValidCase);
    return {
        {"missing_key", with(v, "length = \"10 km\"\n", ""),
         "key 'pipe.length': missing (the length of the segment, such as \"10 km\")"},
        {"missing_table", with(v, "[pipe]\ndiameter = \"12 in\"\nlength = \"10 km\"\n", ""),
         "key 'pipe': missing (the table [pipe]; or a line as [[segment]] tables or an elevation [profile])"},
        {"wrong_type_boolean", with(v, "length = \"10 km\"", "length = true"),
         "key 'pipe.length': must be a length: a string with a unit such as \"10 km\" (got a boolean)"},
        {"wrong_type_table", "pipe = 3\n" + with(v, "[pipe]\ndiameter = \"12 in\"\nlength = \"10 km\"\n", ""),
         "key 'pipe': must be a table [pipe] (got an integer)"},
        {"wrong_type_title", with(v, "title = \"test line\"", "title = 5"),
         "key 'title': must be a string (got an integer)"},
        {"wrong_type_string_for_number", v + "[method]\nmessage_level = \"high\"\n",
         "key 'method.message_level': must be a whole number (got a string)"},
        {"fraction_for_integer", v + "[method]\nmessage_level = 2.5\n",
         "key 'method.message_level': must be a whole number (got a number)"},
        {"unknown_component", with(v, "\"methane\", \"ethane\"", "\"methan\", \"ethane\""),
         "key 'fluid.components': entry 1: unknown component \"methan\" (`pipeseg components` lists them)"},
        {"repeated_component", with(v, "\"methane\", \"ethane\"", "\"methane\", \"CH4\""),
         "key 'fluid.components': entry 2: \"CH4\" is the same component as entry 1"},
        {"no_components", with(with(v, "\"methane\", \"ethane\"", ""), "0.95, 0.05", ""),
         "key 'fluid.components': must name at least one component"},
        {"fraction_count", with(v, "0.95, 0.05", "0.95, 0.04, 0.01"),
         "key 'fluid.mole_fractions': has 3 values for 2 components"},
        {"fraction_sum", with(v, "0.95, 0.05", "0.95, 0.15"),
         "key 'fluid.mole_fractions': must sum to 1 (they sum to 1.1)"},
        {"negative_fraction", with(v, "0.95, 0.05", "1.05, -0.05"),
         "key 'fluid.mole_fractions': entry 1: must lie between 0 and 1 (got 1.05)"},
        {"interaction_stranger",
         with(v, "[known]", "interaction = [{ pair = [\"methane\", \"propane\"], kij = 0.01 }]\n[known]"),
         "key 'fluid.interaction': entry 1: \"propane\" is not a component of the fluid"},
        {"negative_length", with(v, "length = \"10 km\"", "length = \"-3 m\""),
         "key 'pipe.length': must be positive (got -3 m)"},
        {"zero_diameter", with(v, "diameter = \"12 in\"", "diameter = 0"),
         "key 'pipe.diameter': must be positive (got 0 m)"},
        {"unparseable_unit", with(v, "length = \"10 km\"", "length = \"10 kmm\""),
         "key 'pipe.length': unknown unit \"kmm\" in \"10 kmm\""},
        {"unit_of_another_kind", with(v, "pressure = \"50 bar\"", "pressure = \"50 kg\""),
         "key 'known.pressure': \"50 kg\" is not a pressure (\"kg\" does not convert to Pa)"},
        {"string_without_unit", with(v, "pressure = \"50 bar\"", "pressure = \"50\""),
         "key 'known.pressure': \"50\" has no unit; write a pressure with its unit, or as a plain number in Pa"},
        {"string_without_number", with(v, "pressure = \"50 bar\"", "pressure = \"bar\""),
         "key 'known.pressure': \"bar\" does not start with a number"},
        {"empty_file", "", "the case file is empty (`pipeseg run --help` describes its keys)"},
        {"only_comments", "# nothing here\n\n", "the case file is empty (`pipeseg run --help` describes its keys)"},
        {"not_toml", "[fluid\ncomponents = ", "line 1, column 7: not valid TOML: ", false},
        {"not_toml_json", "{\"fluid\": 1}", "line 1, column 1: not valid TOML: ", false},
        {"binary_garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\xff\xfe", 12), "line 1, column ", false},
        {"nan_value", with(v, "length = \"10 km\"", "length = nan"),
         "key 'pipe.length': must be a finite number (got nan)"},
        {"inf_value", with(v, "pressure = \"50 bar\"", "pressure = -inf"),
         "key 'known.pressure': must be a finite number (got -inf)"},
        {"nan_in_string", with(v, "length = \"10 km\"", "length = \"nan km\""),
         "key 'pipe.length': \"nan km\" is not a finite number"},
        {"huge_number", "units = \"SI\"\n" + with(v, "length = \"10 km\"", "length = 1e300"),
         "key 'pipe.length': must be at most 1e+07 m (got 1e+300 m)"},
        {"huge_number_in_string", with(v, "length = \"10 km\"", "length = \"1e400 m\""),
         "key 'pipe.length': the number of \"1e400 m\" is out of range"},
        {"huge_after_conversion", with(v, "length = \"10 km\"", "length = \"1e306 km\""),
         "key 'pipe.length': \"1e306 km\" is out of range in m"},
        {"huge_integer", with(v, "mass_flow = \"20 kg/s\"", "mass_flow = 99999999999999999999"),
         "line 8, column ", false},
        {"huge_flow", with(v, "mass_flow = \"20 kg/s\"", "mass_flow = \"3e9 t/h\""),
         "key 'known.mass_flow': must be at most 1e+06 kg/s (got 3e9 t/h)"},
        {"temperature_out_of_range", with(v, "temperature = \"30 degC\"", "temperature = \"-250 degC\""),
         "key 'known.temperature': must lie between 50 and 1500 K (the range of the thermodynamics) (got -250 degC)"},
        {"unknown_key", with(v, "length = \"10 km\"", "lenght = \"10 km\""),
         "key 'pipe.lenght': unknown key (the keys of [pipe] are diameter, inner_pipe_diameter, length, "
         "inclination, rise, grade, roughness, efficiency, connection)"},
        {"unknown_table", v + "[pipes]\nlength = 1\n",
         "key 'pipes': unknown key (the keys of a case file are title, kind, units, atmospheric_pressure, fluid, "
         "known, relief, pipe, segment, profile, fittings, thermal, method, properties, sweep)"},
        {"both_flows", with(v, "mass_flow = \"20 kg/s\"", "mass_flow = \"20 kg/s\"\nmolar_flow = 1"),
         "key 'known.molar_flow': give one flow: mass_flow or molar_flow, not both"},
        {"no_flow", with(v, "mass_flow = \"20 kg/s\"\n", ""),
         "key 'known.mass_flow': missing (the flow, such as \"150 kg/s\"; or give molar_flow, volume_flow or "
         "standard_volume_flow, or outlet_pressure to find the flow)"},
        {"bad_end", with(v, "[known]", "[known]\nend = \"middle\""),
         "key 'known.end': must be \"inlet\" or \"outlet\" (got \"middle\")"},
        {"rise_beyond_length", v + "rise = \"11 km\"\n",
         "key 'pipe.rise': must not exceed the length 10 km (got 11 km)"},
        {"inclination_and_rise", v + "rise = \"1 m\"\ninclination = \"0.1 rad\"\n",
         "key 'pipe.rise': give one of inclination, rise and grade, not more"},
        {"inclination_too_steep", v + "inclination = \"100 deg\"\n",
         "key 'pipe.inclination': must lie between -1.5708 and 1.5708 rad (-90 to 90 degrees) (got 100 deg)"},
        {"inner_pipe_too_big", v + "inner_pipe_diameter = \"14 in\"\n",
         "key 'pipe.inner_pipe_diameter': must be smaller than the inside diameter 12 in (got 14 in)"},
        {"roughness_too_big", v + "roughness = \"0.2 m\"\n",
         "key 'pipe.roughness': must be less than half the diameter (got 0.2 m)"},
        {"thermal_without_mode", v + "[thermal]\nu = 2\n",
         "key 'thermal.mode': missing (\"isothermal\", \"end-temperature\" or \"energy-balance\")"},
        {"thermal_key_of_other_mode", v + "[thermal]\nmode = \"isothermal\"\nu = 2\n",
         "key 'thermal.u': not used with mode = \"isothermal\""},
        {"energy_balance_without_u", v + "[thermal]\nmode = \"energy-balance\"\nambient = \"10 degC\"\n",
         "key 'thermal.u': missing (the overall heat-transfer coefficient, such as \"2.5 W/(m2 K)\")"},
        {"energy_balance_half_ambient", v + "[thermal]\nmode = \"energy-balance\"\nambient_inlet = 280\nu = 2\n",
         "key 'thermal.ambient_outlet': missing (the ambient temperature, such as \"10 degC\"; or ambient_inlet "
         "and ambient_outlet)"},
        {"end_temperature_missing", v + "[thermal]\nmode = \"end-temperature\"\n",
         "key 'thermal.end_temperature': missing (the temperature at the calculated end, such as \"15 degC\")"},
        {"bad_mode", v + "[thermal]\nmode = \"adiabatic\"\n",
         "key 'thermal.mode': must be \"isothermal\", \"end-temperature\" or \"energy-balance\" (got \"adiabatic\")"},
        {"unknown_method", v + "[method]\nholdup = \"magic\"\n",
         "key 'method.holdup': unknown method \"magic\" (the names are ", false},
        {"method_key_out_of_range", v + "[method]\npressure_drop = 16\n",
         "key 'method.pressure_drop': key must lie between 1 and 15 (got 16)"},
        {"method_key_refused", v + "[method]\npressure_drop = 14\n",
         "key 'method.pressure_drop': key 14 (Ergun packed bed) needs bed data that a case file cannot give"},
        {"method_not_in_engine", v + "[method]\nholdup = 6\n",
         "key 'method.holdup': key 6 is not available: a correlation that is not part of this engine (reported "
         "missing)"},
        {"method_not_in_engine_by_name", v + "[method]\npressure_drop = \"AGA\"\n",
         "key 'method.pressure_drop': key 11 is not available: AGA two-phase method (its flow routines are not "
         "part of this engine)"},
        // Fittings and relief lines.
        {"unknown_fitting", v + "[[fittings]]\ntype = \"elbw\"\n",
         "key 'fittings[1].type': unknown fitting \"elbw\" (the types are elbow, tee, branch-tee, ", false},
        {"fitting_key_of_another_type", v + "[[fittings]]\ntype = \"elbow\"\nk = 2\n",
         "key 'fittings[1].k': not used by a fitting of type \"elbow\" (it takes count)"},
        {"fitting_value_missing", v + "[[fittings]]\ntype = \"k\"\n",
         "key 'fittings[1].k': missing (a fitting of type \"k\" needs it)"},
        {"negative_fitting_count", v + "[[fittings]]\ntype = \"tee\"\ncount = -1\n",
         "key 'fittings[1].count': must lie between 0 and 10000 (got -1)"},
        {"second_exit", v + "[[fittings]]\ntype = \"exit\"\n[[fittings]]\ntype = \"exit\"\n",
         "key 'fittings[2].type': exit: a pipe has one exit"},
        {"orifice_wider_than_the_pipe", v + "[[fittings]]\ntype = \"orifice\"\ndiameter = \"13 in\"\n",
         "key 'fittings[1].diameter': must be smaller than the pipe's inside diameter (got 13 in)"},
        {"fittings_not_a_list", "fittings = 3\n" + v,
         "key 'fittings': must be a list of tables [[fittings]], each with a type (got an integer)"},
        {"fittings_with_hamming", v + "[[fittings]]\ntype = \"exit\"\n[method]\nintegrator = \"hamming\"\n",
         "key 'method.integrator': a pipe with fittings is integrated by the host ODE solver (integrator = "
         "\"host-ode\")"},
        {"unknown_kind", "kind = \"network\"\n" + v, "key 'kind': must be \"segment\" or \"relief-line\" (got \"network\")"},
        {"relief_line_with_known", "kind = \"relief-line\"\n" + v,
         "key 'known': not used with kind = \"relief-line\" (the table [relief] gives the state relieved)"},
        {"relief_table_of_a_segment", v + "[relief]\nline = \"inlet\"\n", "key 'relief': used only with kind = \"relief-line\""},
        {"relief_line_without_relief", "kind = \"relief-line\"\n" + with(v, "[known]\npressure = \"50 bar\"\ntemperature = \"30 degC\"\nmass_flow = \"20 kg/s\"\n", ""),
         "key 'relief': missing (the table [relief])"},
        {"relief_inlet_with_back_pressure",
         "kind = \"relief-line\"\n" + with(v, "[known]\npressure = \"50 bar\"\ntemperature = \"30 degC\"\nmass_flow = \"20 kg/s\"\n",
                                           "[relief]\nline = \"inlet\"\nset_pressure = \"11 bar\"\nrelieving_temperature = "
                                           "\"30 degC\"\nrelief_rate = \"5 kg/s\"\nback_pressure = \"2 bar\"\n"),
         "key 'relief.back_pressure': not used with line = \"inlet\" (the inlet line starts from the relieving "
         "pressure)"},
        {"relief_set_below_atmosphere",
         "kind = \"relief-line\"\n" + with(v, "[known]\npressure = \"50 bar\"\ntemperature = \"30 degC\"\nmass_flow = \"20 kg/s\"\n",
                                           "[relief]\nline = \"discharge\"\nset_pressure = \"0.5 bar\"\n"),
         "key 'relief.set_pressure': must lie above the atmosphere, 1.01325 bar (an absolute pressure; got 0.5 "
         "bar)"},
        {"bad_integrator", v + "[method]\nintegrator = \"euler\"\n",
         "key 'method.integrator': must be \"host-ode\" or \"hamming\" (got \"euler\")"},
        {"profile_points_one", v + "[method]\nprofile_points = 1\n",
         "key 'method.profile_points': must be 0 (no profile) or at least 2 (the inlet and the outlet)"},
        {"profile_points_negative", v + "[method]\nprofile_points = -3\n",
         "key 'method.profile_points': must lie between 0 and 10001 (got -3)"},
        {"profile_points_too_many", v + "[method]\nprofile_points = 10002\n",
         "key 'method.profile_points': must lie between 0 and 10001 (got 10002)"},
        {"profile_points_fraction", v + "[method]\nprofile_points = 2.5\n",
         "key 'method.profile_points': must be a whole number (got a number)"},
        {"unknown_equation", v + "[method]\nequation = \"darcy\"\n",
         "key 'method.equation': unknown equation \"darcy\" (the names are constant-gradient, smith, weymouth, aga, "
         "oliphant, panhandle-a, panhandle-b, hazen-williams)"},
        {"equation_with_profile", v + "[method]\nequation = \"aga\"\nprofile_points = 11\n",
         "key 'method.profile_points': not used with an equation: nothing is integrated"},
        {"closed_form_with_correlation", v + "[method]\nequation = \"weymouth\"\nholdup = \"eaton\"\n",
         "key 'method.holdup': not used with a closed-form equation: it uses no correlation"},
        {"tolerance_without_estimate", v + "[method]\nequation = \"smith\"\nestimate_tolerance = 0.01\n",
         "key 'method.estimate_tolerance': belongs to equation = \"constant-gradient\""},
        {"closed_form_with_energy_balance",
         v + "[thermal]\nmode = \"energy-balance\"\nambient = \"10 degC\"\nu = \"2 W/(m2 K)\"\n[method]\nequation = \"aga\"\n",
         "key 'method.equation': a closed-form equation takes the end temperatures as given: [thermal] mode must be "
         "\"isothermal\" or \"end-temperature\""},
        {"efficiency_beyond_ten", v + "efficiency = 120\n", "key 'pipe.efficiency': must be at most 10 (got 120)"},
        {"hazen_williams_c_too_big", v + "efficiency = 300\n[method]\nequation = \"hazen-williams\"\n",
         "key 'pipe.efficiency': must be at most 200 (the coefficient C) (got 300)"},
        {"equation_with_fittings", v + "[[fittings]]\ntype = \"elbow\"\n[method]\nequation = \"aga\"\n",
         "key 'method.equation': a pipe with fittings or a relief line is integrated: no equation"},
        {"step_out_of_range", v + "[method]\ninitial_step = 0\n",
         "key 'method.initial_step': must lie above 0 and at most 1 (a fraction of the length; got 0)"},
        {"property_model_unknown", v + "[properties]\nmodel = \"table\"\n",
         "key 'properties.model': must be \"rigorous\" or \"tables\" (got \"table\")"},
        {"grid_without_tables", v + "[properties]\npressures = [\"1 bar\", \"2 bar\"]\n",
         "key 'properties.pressures': not used with model = \"rigorous\" (the grid belongs to \"tables\")"},
        {"grid_half_given", v + "[properties]\nmodel = \"tables\"\npressures = [\"1 bar\", \"2 bar\"]\n",
         "key 'properties.temperatures': missing (a grid needs both lists; leave both out for a grid chosen from "
         "the ends of the line)"},
        {"grid_not_ascending",
         "units = \"SI\"\n" + v + "[properties]\nmodel = \"tables\"\npressures = [\"50 bar\", \"40 bar\"]\ntemperatures = [280, 300]\n",
         "key 'properties.pressures entry 2': must be above the entry before it, 50 bar: the list ascends (got 40 bar)"},
        {"grid_repeated_temperature",
         "units = \"SI\"\n" + v + "[properties]\nmodel = \"tables\"\npressures = [1e5, 2e5]\ntemperatures = [280, 280]\n",
         "key 'properties.temperatures entry 2': must be above the entry before it, 280 K: the list ascends (got 280 K)"},
        {"grid_too_long",
         "units = \"SI\"\n" + v + "[properties]\nmodel = \"tables\"\npressures = [1e5, 2e5]\ntemperatures = [" +
             "201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211]\n",
         "key 'properties.temperatures': has 11 entries; it needs 2 to 10"},
        {"grid_wrong_unit", "units = \"SI\"\n" + v + "[properties]\nmodel = \"tables\"\npressures = [1e5, \"2 m\"]\ntemperatures = [280, 300]\n",
         "key 'properties.pressures entry 2': ", false},
        {"grid_not_a_list", "units = \"SI\"\n" + v + "[properties]\nmodel = \"tables\"\npressures = 1e5\ntemperatures = [280, 300]\n",
         "key 'properties.pressures': must be an array of quantities such as [\"20 bar\", ...] (got a number)"},
        {"grid_pressure_out_of_range",
         "units = \"SI\"\n" + v + "[properties]\nmodel = \"tables\"\npressures = [\"0.5 Pa\", 2e5]\ntemperatures = [280, 300]\n",
         "key 'properties.pressures': must lie between 1 and 1e+09 Pa (the range of the thermodynamics) (got 0.5 Pa)"},
    };
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadCaseFile : public CliTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadCaseFile, OneClearErrorLineExitTwoNothingWritten) {
    const BadCase& c = GetParam();
    const std::string file = write("case.toml", c.text);
    const std::string json = path("out.json");
    const ProgramRun r = run({"run", file, "--json", json});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::string head = "pipeseg: " + file + ": ";
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
    const std::string line = r.err.substr(0, r.err.size() - 1);
    if (c.exact) {
        EXPECT_EQ(line, head + c.expected);
    } else {
        EXPECT_EQ(line.substr(0, head.size() + c.expected.size()), head + c.expected) << line;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"case.toml"});
}

INSTANTIATE_TEST_SUITE_P(Table, BadCaseFile, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, FilesThatCannotBeRead) {
    const ProgramRun missing = run({"run", path("absent.toml")});
    EXPECT_EQ(missing.status, kExitUsage);
    EXPECT_EQ(missing.err, "pipeseg: " + path("absent.toml") + ": cannot be read: no such file\n");
    const ProgramRun dir = run({"run", this->dir().string()});
    EXPECT_EQ(dir.status, kExitUsage);
    EXPECT_EQ(dir.err, "pipeseg: " + this->dir().string() + ": cannot be read: not a regular file\n");
}

TEST_F(CliTest, CommandLineErrorsExitTwo) {
    const std::string file = write("case.toml", kValidCase);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"frobnicate"}, {"run"}, {"run", file, "--jsn", "x"}, {"run", file, "--json"},
          {"run", file, file}, {"run", file, "--json=", "x"}, {"components", "extra"}, {"run", file, "--json", file},
          {"run", file, "--profile"}, {"run", file, "--profile="}, {"run", file, "--profile", file},
          {"run", file, "--profile", "a.csv", "--profile=b.csv"}, {"run", file, "--json", "x", "--profile", "x"}}) {
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(files(), std::vector<std::string>{"case.toml"});
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kValidCase);   // --json naming the case file left it alone
}

// Every key the parser accepts is explained by `pipeseg run --help`, and the help of both
// levels is reachable with exit status 0.
TEST_F(CliTest, HelpExplainsEveryKey) {
    const std::string help = run_help();
    for (const std::string& key : case_file_keys()) {
        const std::string leaf = key.substr(key.rfind('.') + 1);
        EXPECT_NE(help.find("  " + leaf + " "), std::string::npos) << key;
    }
    for (const auto& m : refhost::app::holdup_methods()) {
        if (!m.name.empty()) {
            EXPECT_NE(help.find(std::string(m.name)), std::string::npos) << m.name;
        }
    }
    const ProgramRun a = run({"--help"}), b = run({"run", "--help"}), c = run({"components"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(a.out.find("pipeseg run CASE.toml"), std::string::npos);
    EXPECT_EQ(b.out, help);
    EXPECT_NE(c.out.find("methane"), std::string::npos);

    // The example at the end of the help is a valid case.
    const size_t at = help.find("Example (");
    ASSERT_NE(at, std::string::npos);
    std::string example;
    std::istringstream lines(help.substr(help.find('\n', at)));
    for (std::string l; std::getline(lines, l);)
        if (l.size() > 2) example += l.substr(2) + "\n";
    const Units units;
    const CaseParse p = parse_case(example, "help", units);
    EXPECT_TRUE(p) << p.error.key << ": " << p.error.message;
}

// What a case file gives, in SI: units converted, optional keys left to the engine's defaults.
TEST_F(CliTest, ValidCaseReadsInSi) {
    const Units units;
    ASSERT_TRUE(units.ok()) << units.load_error();
    // Plain numbers are SI where the case file says so.
    const std::string text = "units = \"SI\"\n" + std::string(kValidCase) +
                             "rise = \"-50 m\"\nroughness = \"0.05 mm\"\n"
                             "[thermal]\nmode = \"energy-balance\"\nambient_inlet = \"5 degC\"\n"
                             "ambient_outlet = 290\nu = \"3 W/(m2 K)\"\nheat_added = \"-20 W/m\"\n"
                             "[method]\nholdup = \"Hagedorn_Brown\"\npressure_drop = 9\nmessage_level = 6\n";
    const CaseParse p = parse_case(text, "case.toml", units);
    ASSERT_TRUE(p) << p.error.key << ": " << p.error.message;
    const refhost::app::SegmentCase& c = p.value->segment;
    EXPECT_EQ(p.value->title, "test line");
    EXPECT_EQ(c.fluid.components, (std::vector<std::string>{"methane", "ethane"}));
    EXPECT_DOUBLE_EQ(c.known.pressure, 50e5);
    EXPECT_DOUBLE_EQ(c.known.temperature, 303.15);
    EXPECT_DOUBLE_EQ(c.known.flow, 20.0);
    EXPECT_EQ(c.known.basis, refhost::app::FlowBasis::Mass);
    EXPECT_EQ(c.known.end, refhost::app::KnownEnd::Inlet);
    EXPECT_DOUBLE_EQ(c.pipe.diameter, 12 * 0.0254);
    EXPECT_DOUBLE_EQ(c.pipe.length, 1e4);
    EXPECT_DOUBLE_EQ(c.pipe.inclination, std::asin(-50.0 / 1e4));
    EXPECT_DOUBLE_EQ(*c.pipe.roughness, 5e-5);
    EXPECT_FALSE(c.pipe.efficiency);
    EXPECT_FALSE(c.pipe.inner_pipe_diameter);
    EXPECT_EQ(c.thermal.mode, refhost::app::ThermalMode::EnergyBalance);
    EXPECT_DOUBLE_EQ(c.thermal.ambient_inlet, 278.15);
    EXPECT_DOUBLE_EQ(c.thermal.ambient_outlet, 290.0);
    EXPECT_DOUBLE_EQ(c.thermal.u, 3.0);
    EXPECT_DOUBLE_EQ(c.thermal.heat_added, -20.0);
    EXPECT_EQ(c.method.holdup_key, 13);
    EXPECT_EQ(c.method.pressure_drop_key, 9);
    EXPECT_EQ(c.method.message_level, 6);
    EXPECT_FALSE(c.method.initial_step);
    EXPECT_EQ(c.method.integrator, refhost::app::Integrator::HostOde);   // the default
    EXPECT_FALSE(c.method.profile_points);
    EXPECT_EQ(refhost::app::profile_points(c.method), refhost::app::kDefaultProfilePoints);
    EXPECT_TRUE(p.value->si_numbers);
    ASSERT_EQ(p.value->segments.size(), 1u);
    EXPECT_EQ(p.value->segments[0].pipe.length, c.pipe.length);
    EXPECT_EQ(c.properties.model, refhost::app::PropertyModel::Rigorous);

    // A property grid with units, in SI.
    const CaseParse t = parse_case(std::string(kValidCase) + "[properties]\nmodel = \"Tables\"\n"
                                                             "pressures = [\"20 bar\", \"3e6 Pa\", \"58 bar\"]\n"
                                                             "temperatures = [\"10 degC\", \"40 degC\"]\n",
                                   "case.toml", units);
    ASSERT_TRUE(t) << t.error.key << ": " << t.error.message;
    const refhost::app::PropertyOptions& po = t.value->segment.properties;
    EXPECT_EQ(po.model, refhost::app::PropertyModel::Tables);
    ASSERT_TRUE(po.grid);
    EXPECT_EQ(po.grid->pressures, (std::vector<double>{20e5, 30e5, 58e5}));
    ASSERT_EQ(po.grid->temperatures.size(), 2u);
    EXPECT_DOUBLE_EQ(po.grid->temperatures[1], 313.15);
}

// The equations by name, with the keys that go with them: Hazen-Williams reads the efficiency
// as its coefficient C, the constant-gradient estimate uses the correlations and a tolerance.
TEST_F(CliTest, EquationsReadByName) {
    const Units units;
    struct Case {
        const char* name;
        const char* pipe;     // added to [pipe]
        const char* method;   // added to [method]
        int key;
    };
    const Case cases[] = {
        {"Panhandle A", "efficiency = 0.92\n", "", 5},
        {"AGA", "", "", 3},
        {"hazen_williams", "efficiency = 140\n", "", 7},
        {"constant-gradient", "", "holdup = \"eaton\"\nestimate_tolerance = 0.02\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(kValidCase) + c.pipe + "[method]\nequation = \"" + c.name + "\"\n" + c.method;
        const CaseParse p = parse_case(text, "case.toml", units);
        ASSERT_TRUE(p) << p.error.key << ": " << p.error.message;
        const refhost::app::MethodOptions& m = p.value->segment.method;
        EXPECT_EQ(m.equation, c.key);
        EXPECT_EQ(refhost::app::profile_points(m), 0);
        if (c.key == 7) {
            EXPECT_EQ(p.value->segment.pipe.efficiency, 140.0);
        }
        if (c.key == -1) {
            EXPECT_EQ(m.holdup_key, 3);
            EXPECT_EQ(m.estimate_tolerance, 0.02);
        }
    }
}

// Damaged versions of a valid case file, byte by byte: the parser answers every one with a
// case or an error, and an error always has a message.
TEST_F(CliTest, DamagedCaseFilesNeverCrashTheParser) {
    const Units units;
    const std::string base =
        "units = \"SI\"\n" + std::string(kValidCase) + "[thermal]\nmode = \"energy-balance\"\nambient = 283.15\nu = 2\n";
    std::mt19937 rng(20240611);
    const char alphabet[] = "\"'[]{}=.,-+#\n 0123456789eE_abcxyz\\\x01\xff";
    int accepted = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::string s = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % (s.size() + 1);
            switch (rng() % 3) {
                case 0: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                case 1: if (at < s.size()) s.erase(at, 1 + rng() % 8); break;
                default: if (at < s.size()) s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            }
        }
        const CaseParse p = parse_case(s, "case.toml", units);
        if (p) {
            ++accepted;
        } else {
            EXPECT_FALSE(p.error.message.empty()) << s;
        }
    }
    EXPECT_GT(accepted, 0);   // some edits only touch a comment or the title
}

}  // namespace
}  // namespace pipeseg::cli::testing
