// Sweeps: variations and their product, a sweep in worker processes against the same cases run
// one by one, failed cases as rows, and workers that die in the middle of a case.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "cli/case_file.h"
#include "cli/sweep.h"
#include "cli_fixture.h"
#include "json_reader.h"
#include "refhost/app/segment.h"

namespace {

using namespace pipeseg::cli;
using namespace pipeseg::cli::testing;

std::vector<std::string> shown(const Variation& v) {
    std::vector<std::string> out;
    for (const SweepValue& x : v.values) out.push_back(x.text);
    return out;
}

TEST(Variation, RangesAndListsGiveTheValuesAsACaseFileWritesThem) {
    struct Case {
        const char* spec;
        const char* key;
        std::vector<std::string> values;
        SweepValue::Type type;
    };
    const Case cases[] = {
        {"known.mass_flow=1..10 kg/s:4", "known.mass_flow", {"1 kg/s", "4 kg/s", "7 kg/s", "10 kg/s"}, SweepValue::Type::String},
        {" pipe.length = 1 km .. 2 km : 3", "pipe.length", {"1 km", "1.5 km", "2 km"}, SweepValue::Type::String},
        {"method.profile_points=2..10:5", "method.profile_points", {"2", "4", "6", "8", "10"}, SweepValue::Type::Integer},
        {"pipe.efficiency=0.9..1:3", "pipe.efficiency", {"0.9", "0.95", "1"}, SweepValue::Type::Number},
        {"known.pressure=60 bar..60 bar:1", "known.pressure", {"60 bar"}, SweepValue::Type::String},
        {"pipe.diameter=8 in, 10 in,12 in", "pipe.diameter", {"8 in", "10 in", "12 in"}, SweepValue::Type::String},
        {"method.holdup=beggs-brill,flanigan", "method.holdup", {"beggs-brill", "flanigan"}, SweepValue::Type::String},
        {"method.report_warnings=true,false", "method.report_warnings", {"true", "false"}, SweepValue::Type::Boolean},
        {"method.holdup=1,2", "method.holdup", {"1", "2"}, SweepValue::Type::Integer},
    };
    for (const Case& c : cases) {
        const VariationParse p = parse_variation(c.spec);
        ASSERT_TRUE(p.value) << c.spec << ": " << p.error;
        EXPECT_EQ(p.value->key, c.key) << c.spec;
        EXPECT_EQ(shown(*p.value), c.values) << c.spec;
        EXPECT_EQ(p.value->values.front().type, c.type) << c.spec;
    }
    // The last value of a range is its upper end exactly.
    const VariationParse p = parse_variation("pipe.efficiency=0.1..0.7:7");
    EXPECT_EQ(p.value->values.back().number, 0.7);
}

TEST(Variation, BadSpecificationsSayWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"known.mass_flow", "KEY=LO..HI UNIT:N"},
        {"=1,2", "needs a key and values"},
        {"known.mass_flow=1..10 kg/s", "after ':'"},
        {"known.mass_flow=1..10 kg/s:0", "from 1 to 100000"},
        {"known.mass_flow=1..10 kg/s:many", "got 'many'"},
        {"known.mass_flow=a..10 kg/s:3", "numbers at both ends"},
        {"known.pressure=1 bar..10 psi:3", "same unit"},
        {"pipe.diameter=8 in,,10 in", "an empty value"},
    };
    for (auto [spec, message] : cases) {
        const VariationParse p = parse_variation(spec);
        EXPECT_FALSE(p.value) << spec;
        EXPECT_NE(p.error.find(message), std::string::npos) << spec << ": " << p.error;
    }
}

TEST(SweepPlan, TheProductRunsTheLastVariationFastestAndRefusesUnknownKeys) {
    std::vector<Variation> vs = {*parse_variation("known.mass_flow=10 kg/s,20 kg/s").value,
                                 *parse_variation("pipe.diameter=8 in,10 in,12 in").value};
    std::string error;
    const std::optional<SweepPlan> plan = SweepPlan::make(kValidCase, "case.toml", vs, error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(plan->size(), 6u);
    EXPECT_EQ(plan->values(4)[0]->text, "20 kg/s");
    EXPECT_EQ(plan->values(4)[1]->text, "10 in");
    const Units units;
    const CaseParse c = parse_case(plan->case_text(4), "case.toml", units);
    ASSERT_TRUE(c) << c.error.message;
    EXPECT_EQ(c.value->segment.known.flow, 20.0);
    EXPECT_DOUBLE_EQ(c.value->segment.pipe.diameter, 0.254);
    EXPECT_EQ(c.value->title, "test line");   // the rest of the case as it was

    const std::pair<const char*, const char*> bad[] = {{"known.flow=1 kg/s,2 kg/s", "not a key of a case file"},
                                                       {"known.mass_flow=1 kg/s,2 kg/s", "varied twice"}};
    for (auto [spec, message] : bad) {
        std::vector<Variation> twice = {*parse_variation("known.mass_flow=3 kg/s,4 kg/s").value, *parse_variation(spec).value};
        EXPECT_FALSE(SweepPlan::make(kValidCase, "case.toml", twice, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    EXPECT_FALSE(SweepPlan::make("[fluid", "case.toml", {}, error));
    EXPECT_NE(error.find("not valid TOML"), std::string::npos);
}

TEST(SweepTable, KeysDottedOrAsTablesInTheOrderOfTheFileWithRangesListsAndArrays) {
    const std::string text = std::string(kValidCase) +
                             "[sweep]\n"
                             "pipe.diameter = [\"10 in\", \"12 in\"]\n"
                             "known.mass_flow = \"10..30 kg/s:3\"\n"
                             "\"method.holdup\" = \"beggs-brill, flanigan\"\n"
                             "[sweep.method]\n"
                             "profile_points = [2, 5]\n"
                             "report_warnings = [true, false]\n"
                             "[sweep.thermal]\n"
                             "mode = [\"end-temperature\", \"isothermal\"]\n";
    const SweepTable t = read_sweep_table(text, "case.toml");
    ASSERT_TRUE(t.present);
    ASSERT_TRUE(t.error.empty()) << t.error;
    std::vector<std::string> keys;
    for (const Variation& v : t.variations) keys.push_back(v.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pipe.diameter", "known.mass_flow", "method.holdup",
                                              "method.profile_points", "method.report_warnings", "thermal.mode"}));
    EXPECT_EQ(shown(t.variations[0]), (std::vector<std::string>{"10 in", "12 in"}));
    EXPECT_EQ(shown(t.variations[1]), (std::vector<std::string>{"10 kg/s", "20 kg/s", "30 kg/s"}));
    EXPECT_EQ(shown(t.variations[2]), (std::vector<std::string>{"beggs-brill", "flanigan"}));
    EXPECT_EQ(t.variations[3].values[1].type, SweepValue::Type::Integer);
    EXPECT_EQ(t.variations[4].values[1].type, SweepValue::Type::Boolean);

    // The plan's cases are read as case files: the [sweep] table is left aside.
    std::string error;
    std::optional<SweepPlan> plan = SweepPlan::make(text, "case.toml", t.variations, error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->size(), 2u * 3 * 2 * 2 * 2 * 2);
    const Units units;
    const CaseParse c = parse_case(plan->case_text(plan->size() - 1), "case.toml", units);
    ASSERT_TRUE(c) << c.error.key << ": " << c.error.message;
    EXPECT_EQ(c.value->segment.known.flow, 30.0);
    EXPECT_EQ(refhost::app::profile_points(c.value->segment.method), 5);

    EXPECT_FALSE(read_sweep_table(kValidCase, "case.toml").present);
}

TEST(SweepTable, FaultsNameTheKey) {
    const std::pair<std::string, const char*> cases[] = {
        {"sweep = 3\n" + std::string(kValidCase), "key 'sweep': must be a table"},
        {"[sweep]\n", "key 'sweep': the table varies no key"},
        {"[sweep]\nknown.mass_flow = \"1..10 kg/s\"\n", "key 'sweep.known.mass_flow': a range needs the number"},
        {"[sweep]\npipe.diameter = []\n", "key 'sweep.pipe.diameter': an empty list"},
        {"[sweep]\npipe.diameter = \" \"\n", "key 'sweep.pipe.diameter': an empty string"},
        {"[sweep]\npipe.diameter = [[1]]\n", "key 'sweep.pipe.diameter': the values of a list are"},
        {"[sweep]\npipe.length = 5\n", "key 'sweep.pipe.length': must be a range"},
        {"[sweep]\npipe.length = [\"5 km\"]\n[sweep.pipe]\n", "not valid TOML"},
    };
    for (const auto& [table, message] : cases) {
        const std::string text = table.starts_with("[sweep]") ? std::string(kValidCase) + table : table;
        const SweepTable t = read_sweep_table(text, "case.toml");
        EXPECT_NE(t.error.find(message), std::string::npos) << table << ": " << t.error;
    }
}

TEST(SweepRow, EncodingRoundTripsStringsAndMissingValues) {
    SweepRow r;
    r.index = 41;
    r.inputs = {"5 kg/s", "tab\there"};
    r.ok = false;
    r.ierr = -10;
    r.status = "choked";
    r.message = "line one\nline two \\ back";
    for (int k = 0; k < kSweepQuantities; ++k) r.values[k] = k % 3 ? 0.1 * k : std::nan("");
    const std::optional<SweepRow> back = decode_row(encode_row(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->index, 41u);
    EXPECT_EQ(back->inputs, r.inputs);
    EXPECT_EQ(back->ierr, -10);
    EXPECT_EQ(back->message, r.message);
    for (int k = 0; k < kSweepQuantities; ++k) {
        if (std::isnan(r.values[k])) EXPECT_TRUE(std::isnan(back->values[k]));
        else EXPECT_EQ(back->values[k], r.values[k]);
    }
    EXPECT_FALSE(decode_row("1\t1\t0\tok"));
}

// ---- Worker processes -----------------------------------------------------------------------

class Workers : public CliTest {};

TEST_F(Workers, AWorkerThatDiesLosesOnlyItsJobWhichRunsAgainOrFails) {
    // Job 3 kills its worker the first time only (a marker file remembers); job 5 ends its
    // worker every time.
    const std::string marker = path("job3-died");
    const auto work = [&](size_t i) -> std::string {
        if (i == 3 && !std::filesystem::exists(marker)) {
            std::ofstream(marker) << "x";
            raise(SIGKILL);
        }
        if (i == 5) _exit(7);
        return "job " + std::to_string(i) + " in " + std::to_string(getpid());
    };
    size_t last_done = 0, last_failed = 0, calls = 0;
    const std::vector<JobOutcome> out = run_in_workers(12, 3, work, [&](size_t done, size_t failed) {
        EXPECT_EQ(done, last_done + 1);
        last_done = done;
        last_failed = failed;
        ++calls;
    });
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(calls, 12u);
    EXPECT_EQ(last_failed, 1u);
    for (size_t i = 0; i < out.size(); ++i) {
        if (i == 5) {
            EXPECT_FALSE(out[i].done);
            EXPECT_NE(out[i].failure.find("died (exited with status 7), 2 times"), std::string::npos) << out[i].failure;
            EXPECT_EQ(out[i].attempts, 2);
            continue;
        }
        ASSERT_TRUE(out[i].done) << i << ": " << out[i].failure;
        EXPECT_EQ(out[i].text.rfind("job " + std::to_string(i) + " in ", 0), 0u);
        EXPECT_EQ(out[i].text.find(" in " + std::to_string(getpid())), std::string::npos);   // not in this process
    }
    EXPECT_EQ(out[3].attempts, 2);
    EXPECT_EQ(out[0].attempts, 1);
}

// A case that hangs (here: sleeps far beyond the limit) loses its worker and is a failed row;
// the cases after it run in a fresh worker, and the sweep ends soon after the limit.
TEST_F(Workers, ACaseBeyondTheTimeLimitIsStoppedAndTheRestGoOn) {
    std::vector<Variation> vs = {*parse_variation("known.mass_flow=5 kg/s,10 kg/s,15 kg/s,20 kg/s,25 kg/s").value};
    std::string error;
    const std::optional<SweepPlan> plan = SweepPlan::make(kValidCase, "case.toml", vs, error);
    ASSERT_TRUE(plan) << error;
    const Units units;
    const auto work = [&](size_t i) {
        if (i == 1) sleep(60);
        return encode_row(run_sweep_case(*plan, i, units));
    };
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<JobOutcome> out =
        run_in_workers(plan->size(), 1, work, [](size_t, size_t) {}, std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_TRUE(out[1].timed_out);
    EXPECT_EQ(out[1].attempts, 1);   // not tried again

    const std::vector<SweepRow> rows = sweep_rows(*plan, out);
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 1) continue;
        EXPECT_TRUE(rows[i].ok) << i << ": " << rows[i].status << " " << rows[i].message;
    }
    EXPECT_FALSE(rows[1].ok);
    EXPECT_EQ(rows[1].status, "timed out");
    EXPECT_EQ(rows[1].inputs, std::vector<std::string>{"10 kg/s"});
    EXPECT_NE(rows[1].message.find("still calculating after the time limit of 0.3 s"), std::string::npos)
        << rows[1].message;
    EXPECT_TRUE(std::isnan(rows[1].values[5]));
}

// ---- The command ------------------------------------------------------------------------

class Sweep : public CliTest {};

// 100 cases in 4 worker processes against the same 100 cases set up in SI and run one after
// another in this process.
TEST_F(Sweep, HundredCasesInFourProcessesEqualHundredSerialRuns) {
    const std::string json = path("sweep.json");
    const std::string base = example("gas_condensate_flowline.toml").string();
    const ProgramRun r = run({"sweep", base, "--vary", "known.mass_flow=2..20 kg/s:10", "--vary",
                              "pipe.diameter=200 mm,210 mm,220 mm,230 mm,240 mm,250 mm,260 mm,270 mm,280 mm,290 mm", "--jobs", "4",
                              "--json", json});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    std::ifstream in(json);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const JsonValue doc = read_json(text);
    const JsonArray& rows = doc["rows"].array();
    ASSERT_EQ(rows.size(), 100u);

    const Units units;
    const CaseParse parsed = load_case(base, units);
    ASSERT_TRUE(parsed);
    for (size_t i = 0; i < rows.size(); ++i) {
        refhost::app::SegmentCase c = parsed.value->segment;
        c.known.flow = 2.0 * static_cast<double>(i / 10 + 1);
        c.pipe.diameter = *units.to_si(std::to_string(200 + 10 * (i % 10)) + " mm", Kind::Length).value;
        refhost::app::reset_process();
        const refhost::app::Result<refhost::app::SegmentResult> one = refhost::app::run_segment(c);
        ASSERT_TRUE(one);
        const JsonValue& row = rows[i];
        EXPECT_EQ(row["case"].number(), static_cast<double>(i + 1));
        ASSERT_EQ(row["ok"].boolean(), one->ok()) << i;
        EXPECT_EQ(row["status"].string(), one->status) << i;
        if (!one->ok()) continue;
        EXPECT_EQ(row["outlet_pressure"].number(), one->outlet.pressure) << i;
        EXPECT_EQ(row["outlet_temperature"].number(), one->outlet.temperature) << i;
        EXPECT_EQ(row["dp_friction"].number(), one->dp_friction) << i;
        EXPECT_EQ(row["dp_elevation"].number(), one->dp_elevation) << i;
        EXPECT_EQ(row["dp_total"].number(), one->dp_total) << i;
        EXPECT_EQ(row["holdup"].number(), one->holdup) << i;
        EXPECT_EQ(row["outlet_regime"].number(), one->outlet.regime) << i;
    }
}

TEST_F(Sweep, AFailedCaseIsARowAndTheTableIsWrittenWhole) {
    const std::string csv = path("sweep.csv");
    const std::string base = write("case.toml", kValidCase);
    const ProgramRun r = run({"sweep", base, "--vary=known.mass_flow=20 kg/s,-1 kg/s,10 kg/s", "--jobs=2", "--csv", csv});
    EXPECT_EQ(r.status, kExitCalculation);
    EXPECT_NE(r.err.find("3 cases, 2 calculated, 1 failed"), std::string::npos) << r.err;
    std::ifstream in(csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("case,known.mass_flow,ok,ierr,status,inlet_pressure,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("1,20 kg/s,true,0,calculated,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2,-1 kg/s,false,,case error,", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("key 'known.mass_flow': must be positive (got -1 kg/s)"), std::string::npos);
    EXPECT_EQ(lines[3].rfind("3,10 kg/s,true,0,calculated,", 0), 0u) << lines[3];
    // Nothing but the case file and the table in the directory: no temporary left behind.
    EXPECT_EQ(files().size(), 2u);
}

// Without --vary the case file's [sweep] table gives the variations; --vary puts it aside, and
// so does `pipeseg run`.
TEST_F(Sweep, TheSweepTableIsTheVariationsWithoutVary) {
    const std::string base =
        write("case.toml", std::string(kValidCase) + "[sweep]\nknown.mass_flow = [\"10 kg/s\", \"20 kg/s\"]\n"
                                                     "pipe.diameter = \"10 in,12 in\"\n");
    const ProgramRun table = run({"sweep", base, "--jobs", "2"});
    ASSERT_EQ(table.status, kExitOk) << table.err;
    const ProgramRun vary = run({"sweep", base, "--jobs", "2", "--vary", "known.mass_flow=10 kg/s,20 kg/s", "--vary",
                                 "pipe.diameter=10 in,12 in"});
    ASSERT_EQ(vary.status, kExitOk) << vary.err;
    EXPECT_EQ(table.out, vary.out);
    EXPECT_EQ(table.out.substr(0, table.out.find('\n')).rfind("case,known.mass_flow,pipe.diameter,ok,", 0), 0u);
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 5);

    const ProgramRun other = run({"sweep", base, "--jobs", "1", "--vary", "pipe.length=5 km,6 km,7 km"});
    ASSERT_EQ(other.status, kExitOk) << other.err;
    EXPECT_EQ(other.out.rfind("case,pipe.length,ok,", 0), 0u);
    EXPECT_EQ(std::count(other.out.begin(), other.out.end(), '\n'), 4);

    const ProgramRun one = run({"run", base});
    EXPECT_EQ(one.status, kExitOk) << one.err;
}

TEST_F(Sweep, CommandLineAndCaseFileFaultsStopTheSweepBeforeItStarts) {
    const std::string base = write("case.toml", kValidCase);
    const std::string broken = write("broken.toml", with(kValidCase, "length = \"10 km\"", "length = \"-10 km\""));
    const std::string bad_table = write("bad_table.toml", std::string(kValidCase) + "[sweep]\nknown.flow = \"1,2\"\n");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"sweep", base}, "at least one --vary, or a [sweep] table"},
        {{"sweep", "--vary", "known.mass_flow=1 kg/s,2 kg/s"}, "needs a case file"},
        {{"sweep", base, "--vary", "known.flow=1,2"}, "'known.flow' is not a key of a case file"},
        {{"sweep", base, "--vary", "known.mass_flow=1..2:x"}, "--vary 'known.mass_flow=1..2:x'"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--jobs", "0"}, "--jobs must be a whole number"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--csv", base}, "would overwrite the case file"},
        {{"sweep", broken, "--vary", "known.mass_flow=1 kg/s,2 kg/s"}, "key 'pipe.length': must be positive"},
        {{"sweep", path("none.toml"), "--vary", "known.mass_flow=1 kg/s,2 kg/s"}, "no such file"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--time-limit", "-1"}, "--time-limit must be"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--time-limit=1 min"}, "--time-limit must be"},
        {{"sweep", bad_table, "--jobs", "1"}, "[sweep]: 'known.flow' is not a key of a case file"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--json", "/dev/null"}, "is a device"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--csv", path("")}, "is a directory"},
        {{"sweep", base, "--vary", "known.mass_flow=1 kg/s,2 kg/s", "--csv", path("a.csv"), "--json",
          path("./a.csv")}, "--csv and --json name the same file"},
        {{"sweep", base + "\x1b[2J", "--vary", "known.mass_flow=1 kg/s,2 kg/s"}, "case.toml\\x1b[2J"},
    };
    for (const auto& [args, message] : cases) {
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, kExitUsage) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    const ProgramRun help = run({"sweep", "--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("--vary 'KEY=LO..HI UNIT:N'"), std::string::npos);
}

}  // namespace
