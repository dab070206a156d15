// `pipeseg sweep`: a case file over the product of variations, in worker processes.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "cli/case_file.h"
#include "cli/program.h"
#include "cli/output_file.h"
#include "cli/report.h"
#include "cli/sweep.h"

namespace pipeseg::cli {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
constexpr int kMaxJobs = 1024;
constexpr double kMaxTimeLimit = 7 * 24 * 3600;   // a week

int usage(std::ostream& err, const std::string& message) {
    err << "pipeseg: " << shown(message) << " (see `pipeseg sweep --help`)\n";
    return kExitUsage;
}

// "[#########...........]  45/100 cases, 2 failed", redrawn on one line.
void draw(std::ostream& err, size_t done, size_t total, size_t failed) {
    constexpr size_t kWidth = 30;
    const size_t filled = total ? done * kWidth / total : kWidth;
    err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/" << total
        << " cases";
    if (failed) err << ", " << failed << " failed";
    if (done == total) err << "\n";
    err.flush();
}

// An option with a value: "--name VALUE" or "--name=VALUE".
std::optional<std::string> option_value(std::span<const std::string_view> args, size_t& i, std::string_view name) {
    const std::string_view a = args[i];
    if (a == name) {
        if (i + 1 >= args.size()) return std::string();
        return std::string(args[++i]);
    }
    if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=')
        return std::string(a.substr(name.size() + 1));
    return std::nullopt;
}

}  // namespace

std::string sweep_help() {
    return "Usage: pipeseg sweep CASE.toml [--vary SPEC ...] [--jobs N] [--time-limit SECONDS]\n"
           "                                [--csv FILE] [--json FILE]\n"
           "\n"
           "Calculates the case file once for every combination of the values of its variations\n"
           "(their product, the last changing fastest), in N worker processes, and writes one table\n"
           "with a row a case: the values varied, ok, the engine's error code and status, the\n"
           "pressure, temperature, vapour fraction, velocity and flow regime at both ends, the\n"
           "frictional, elevation and acceleration parts and the total of the pressure drop, the\n"
           "holdup and the liquid volume (SI units), and a message for a case that failed.\n"
           "\n"
           "  --vary 'KEY=LO..HI UNIT:N'   N values from LO to HI, equally spaced, both ends included\n"
           "                               (known.mass_flow=1..10 kg/s:10); without UNIT the values\n"
           "                               are plain numbers, read as the case file reads them (SI\n"
           "                               only with units = \"SI\")\n"
           "  --vary 'KEY=V1,V2,...'       a list of values as a case file writes them\n"
           "                               (pipe.diameter=8 in,10 in; method.holdup=beggs-brill,flanigan)\n"
           "  --jobs N                     worker processes (default: one for each core)\n"
           "  --time-limit SECONDS         a case still calculating after this long has its worker\n"
           "                               process stopped and is a failed row, \"timed out\"; a fresh\n"
           "                               worker goes on with the rest (default " +
           std::to_string(kDefaultCaseTimeLimit.count()) +
           "; 0: no limit)\n"
           "  --csv FILE                   the table as CSV\n"
           "  --json FILE                  the table as JSON\n"
           "  --progress                   draw the progress bar also when standard error is no terminal\n"
           "  --help, -h                   this text\n"
           "\n"
           "Without --vary the variations are those of the case file's [sweep] table, one key of the\n"
           "case a variation, in the order of the file, its value a range or list as --vary writes\n"
           "it, or an array of values:\n"
           "\n"
           "  [sweep]\n"
           "  known.mass_flow = \"1..10 kg/s:10\"\n"
           "  pipe.diameter = [\"8 in\", \"10 in\"]\n"
           "\n"
           "(--vary given, the table is left aside; `pipeseg run` always leaves it aside.)\n"
           "\n"
           "Without --csv and --json the CSV goes to standard output. The files are written when the\n"
           "sweep is complete, each in one piece. A case that the case reader refuses, that the\n"
           "engine fails, whose worker process dies twice or that runs out of time is a row with its\n"
           "status and message; the sweep goes on.\n"
           "\n"
           "Exit status: 0 every case calculated; 1 some case failed, or a file could not be\n"
           "written; 2 the command line or the case file is wrong.\n";
}

int sweep_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> path, csv, json;
    std::vector<Variation> variations;
    int jobs = 0;
    std::chrono::milliseconds time_limit = kDefaultCaseTimeLimit;
    bool progress = &err == &std::cerr && isatty(STDERR_FILENO);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--help" || a == "-h" || a == "help") {
            out << sweep_help();
            return kExitOk;
        }
        if (a == "--progress") {
            progress = true;
            continue;
        }
        if (std::optional<std::string> v = option_value(args, i, "--vary")) {
            if (v->empty()) return usage(err, "--vary needs a variation");
            VariationParse p = parse_variation(*v);
            if (!p.value) return usage(err, "--vary '" + *v + "': " + p.error);
            variations.push_back(std::move(*p.value));
            continue;
        }
        if (std::optional<std::string> v = option_value(args, i, "--time-limit")) {
            char* end = nullptr;
            errno = 0;
            const double t = std::strtod(v->c_str(), &end);
            if (v->empty() || *end != '\0' || errno != 0 || !(t >= 0.0) || t > kMaxTimeLimit)
                return usage(err, "--time-limit must be a number of seconds from 0 (no limit) to " +
                                      std::to_string(static_cast<int>(kMaxTimeLimit)));
            time_limit = std::chrono::milliseconds(t > 0.0 ? std::max<int64_t>(1, std::llround(t * 1000.0)) : 0);
            continue;
        }
        if (std::optional<std::string> v = option_value(args, i, "--jobs")) {
            char* end = nullptr;
            const long n = std::strtol(v->c_str(), &end, 10);
            if (v->empty() || *end != '\0' || n < 1 || n > kMaxJobs)
                return usage(err, "--jobs must be a whole number from 1 to " + std::to_string(kMaxJobs));
            jobs = static_cast<int>(n);
            continue;
        }
        bool file_option = false;
        for (auto [name, slot] : {std::pair{std::string_view("--csv"), &csv}, std::pair{std::string_view("--json"), &json}}) {
            if (std::optional<std::string> v = option_value(args, i, name)) {
                if (v->empty()) return usage(err, std::string(name) + " needs a file name");
                if (*slot) return usage(err, std::string(name) + " given twice");
                *slot = *v;
                file_option = true;
            }
        }
        if (file_option) continue;
        if (a.size() > 1 && a.front() == '-') return usage(err, "unknown option '" + std::string(a) + "'");
        if (path) return usage(err, "one case file at a time");
        path = std::string(a);
    }
    if (!path) return usage(err, "sweep needs a case file");
    std::error_code ec;
    // The output files are checked before any case runs: a sweep is long, and its rows would be
    // lost at the end.
    for (auto [name, file] : {std::pair{std::string_view("--csv"), &csv}, std::pair{std::string_view("--json"), &json}}) {
        if (!*file) continue;
        if (output_file_key(*path) == output_file_key(**file) || std::filesystem::equivalent(*path, **file, ec))
            return usage(err, std::string(name) + " " + **file + " would overwrite the case file");
        if (const std::string why = output_file_problem(**file); !why.empty())
            return usage(err, std::string(name) + " " + **file + ": " + why);
    }
    if (csv && json && output_file_key(*csv) == output_file_key(*json))
        return usage(err, "--csv and --json name the same file");

    // The case file's text.
    if (!std::filesystem::is_regular_file(*path, ec)) {
        err << "pipeseg: " << shown(*path) << ": cannot be read: no such file\n";
        return kExitUsage;
    }
    if (std::filesystem::file_size(*path, ec) > kMaxFileBytes) {
        err << "pipeseg: " << shown(*path) << ": too long for a case file\n";
        return kExitUsage;
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        err << "pipeseg: " << shown(*path) << ": cannot be read\n";
        return kExitUsage;
    }

    const Units units;
    if (!units.ok()) {
        err << "pipeseg: " << units.load_error() << "\n";
        return kExitCalculation;
    }
    // Without --vary, the case file's [sweep] table gives the variations.
    const bool from_table = variations.empty();
    if (from_table) {
        SweepTable table = read_sweep_table(text.str(), *path);
        if (!table.error.empty()) {
            err << "pipeseg: " << shown(*path) << ": " << shown(table.error) << "\n";
            return kExitUsage;
        }
        if (!table.present) return usage(err, "sweep needs at least one --vary, or a [sweep] table in the case file");
        variations = std::move(table.variations);
    }
    std::string error;
    std::optional<SweepPlan> plan = SweepPlan::make(text.str(), *path, std::move(variations), error);
    if (!plan) {
        err << "pipeseg: " << shown(*path) << ": " << (from_table ? "[sweep]: " : "--vary: ") << shown(error) << "\n";
        return kExitUsage;
    }
    // A fault in a key that is not varied spoils every case: the case file is wrong.
    const CaseParse first = parse_case(plan->case_text(0), *path, units);
    if (!first) {
        bool varied = false;
        for (const Variation& v : plan->variations()) varied = varied || v.key == first.error.key;
        if (!varied) {
            err << shown(format_error(*path, first.error)) << "\n";
            return kExitUsage;
        }
    }

    if (jobs == 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const size_t total = plan->size();
    if (progress) draw(err, 0, total, 0);
    const std::vector<JobOutcome> outcomes = run_in_workers(
        total, jobs, [&](size_t i) { return encode_row(run_sweep_case(*plan, i, units)); },
        [&](size_t done, size_t failed) {
            if (progress) draw(err, done, total, failed);
        },
        time_limit);

    const std::vector<SweepRow> rows = sweep_rows(*plan, outcomes);
    size_t failed = 0;
    for (const SweepRow& r : rows) failed += r.ok ? 0 : 1;

    int status = failed ? kExitCalculation : kExitOk;
    if (!csv && !json) out << sweep_csv(*plan, rows);
    for (auto [file, render] : {std::pair{&csv, &sweep_csv}, std::pair{&json, &sweep_json}}) {
        if (!*file) continue;
        const std::string e = write_file_atomically(**file, render(*plan, rows));
        if (!e.empty()) {
            err << "pipeseg: " << shown(**file) << ": " << e << "\n";
            status = kExitCalculation;
        }
    }
    err << "pipeseg: " << shown(*path) << ": " << total << " cases, " << (total - failed) << " calculated, " << failed
        << " failed\n";
    return status;
}

}  // namespace pipeseg::cli
