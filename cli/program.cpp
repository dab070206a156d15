// The pipeseg program's commands.
#include "cli/program.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>
#include <utility>
#include <system_error>

#include "cli/case_file.h"
#include "cli/output_file.h"
#include "cli/plot.h"
#include "cli/report.h"
#include "cli/sweep.h"
#include "cli/units.h"
#include "cli/version.h"
#include "refhost/app/pipeline.h"
#include "refhost/app/relief.h"
#include "refhost/app/segment.h"

namespace pipeseg::cli {

namespace {

namespace app = refhost::app;

int usage_error(std::ostream& err, const std::string& message, std::string_view help_hint) {
    err << "pipeseg: " << shown(message) << " (see `" << help_hint << "`)\n";
    return kExitUsage;
}

// The same file named twice: the same name once resolved, or two names of one file.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return output_file_key(a) == output_file_key(b) || std::filesystem::equivalent(a, b, ec);
}

// Where a calculated line lacks end results of a segment (a property evaluation at that end
// failed twice), with its status in words: "inlet of segment 2 (...)", or empty.
std::string missing_end_results(const app::PipelineResult& line) {
    for (size_t n = 0; n < line.segments.size(); ++n) {
        const app::SegmentResult& r = line.segments[n].result;
        if (!line.segments[n].calculated || !r.stored) continue;
        for (size_t k = 0; k < 12; ++k)
            if (!std::isfinite(r.result_words[k]))
                return std::string(k < 6 ? "inlet" : "outlet") + " of segment " + std::to_string(n + 1) +
                       " could not be evaluated (" + app::status_text(r.istat, r.ierr) + ")";
    }
    return {};
}

bool is_help(std::string_view a) { return a == "--help" || a == "-h" || a == "help"; }

// The flow a solve found as a standard volume flow (the whole fluid as a gas at the reference
// conditions), when the fluid is a gas at the inlet or the case states the reference
// conditions; nothing when the solve found no flow or the gas cannot be flashed there.
std::optional<double> solved_standard_volume_flow(const CaseFile& c, const Calculation& k) {
    const FlowInput& f = c.flow;
    if (!k.solve || k.solve->outcome != app::FlowSolveOutcome::Solved || !(k.solve->mass_flow > 0.0)) return {};
    if (!f.reference_stated && !(k.line.inlet.vapour_fraction >= 1.0)) return {};
    app::Result<app::Stream> gas = gas_at_reference(c.segment, f.reference_temperature, f.reference_pressure);
    if (!gas || !(gas->density() > 0.0)) return {};
    return k.solve->mass_flow / gas->density();
}

}  // namespace

app::Result<Calculation> calculate(const CaseFile& c) {
    Calculation k;
    if (c.relief) {
        app::Result<app::ReliefLineResult> rr = app::run_relief_line(*c.relief);
        if (!rr) return rr.status();
        k.line = app::line_of_one(c.segment, rr->segment);
        k.relief = std::move(*rr);
        return k;
    }
    if (c.outlet_pressure) {
        app::Result<app::FlowSolveResult> s = app::solve_flow(c.line(), *c.outlet_pressure);
        if (!s) return s.status();
        if (s->line) k.line = *s->line;
        k.solve = std::move(*s);
        k.standard_volume_flow = solved_standard_volume_flow(c, k);
        return k;
    }
    app::Result<app::PipelineResult> l = app::run_pipeline(c.line());
    if (!l) return l.status();
    k.line = std::move(*l);
    return k;
}

namespace {

int run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> path, json, profile, plot;
    ReportOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (is_help(a)) {
            out << run_help();
            return kExitOk;
        }
        if (a == "--verbose" || a == "-v") {
            options.verbose = true;
            continue;
        }
        // An option with a file name: "--json FILE" or "--json=FILE".
        std::optional<std::string>* target = nullptr;
        std::string_view option;
        const std::pair<std::string_view, std::optional<std::string>*> file_options[] = {
            {"--json", &json}, {"--profile", &profile}, {"--plot", &plot}};
        for (auto [name, slot] : file_options)
            if (a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=')) {
                target = slot;
                option = name;
            }
        if (target) {
            const std::string name(option);
            if (*target) return usage_error(err, name + " given twice", "pipeseg run --help");
            if (a == option) {
                if (i + 1 >= args.size()) return usage_error(err, name + " needs a file name", "pipeseg run --help");
                *target = std::string(args[++i]);
            } else {
                *target = std::string(a.substr(option.size() + 1));
            }
            if ((*target)->empty()) return usage_error(err, name + " needs a file name", "pipeseg run --help");
        } else if (a.size() > 1 && a.front() == '-') {
            return usage_error(err, "unknown option '" + std::string(a) + "'", "pipeseg run --help");
        } else if (path) {
            return usage_error(err, "one case file at a time (got '" + *path + "' and '" + std::string(a) + "')",
                               "pipeseg run --help");
        } else {
            path = std::string(a);
        }
    }
    if (!path) return usage_error(err, "run needs a case file", "pipeseg run --help");
    // "--json -" writes the JSON to standard output, in place of the report.
    const bool json_out = json && *json == "-";
    std::optional<PlotFormat> format;
    if (plot) {
        format = plot_format(*plot);
        if (!format) return usage_error(err, "--plot " + *plot + ": the file name must end in .svg or .png", "pipeseg run --help");
    }
    {
        std::vector<std::pair<std::string, std::string>> files;   // option, file
        if (json && !json_out) files.emplace_back("--json", *json);
        if (profile) files.emplace_back("--profile", *profile);
        if (plot) files.emplace_back("--plot", *plot);
        for (size_t i = 0; i < files.size(); ++i) {
            if (same_file(*path, files[i].second))
                return usage_error(err, files[i].first + " " + files[i].second + " would overwrite the case file",
                                   "pipeseg run --help");
            if (const std::string why = output_file_problem(files[i].second); !why.empty())
                return usage_error(err, files[i].first + " " + files[i].second + ": " + why, "pipeseg run --help");
            for (size_t j = 0; j < i; ++j)
                if (same_file(files[i].second, files[j].second))
                    return usage_error(err, files[j].first + " and " + files[i].first + " name the same file",
                                       "pipeseg run --help");
        }
    }

    const Units units;
    if (!units.ok()) {
        err << "pipeseg: " << units.load_error() << "\n";
        return kExitCalculation;
    }
    const CaseParse parsed = load_case(*path, units);
    if (!parsed) {
        err << shown(format_error(*path, parsed.error)) << "\n";
        return kExitUsage;
    }
    const CaseFile& c = *parsed.value;
    bool points = false, equations = true;
    for (const app::SegmentCase& sc : app::segment_cases(c.line())) {
        points = points || app::profile_points(sc.method) > 0;
        equations = equations && sc.method.equation.has_value();
    }
    if ((profile || plot) && !points) {
        // An equation calculates the far end in one step, with no points between.
        err << "pipeseg: " << shown(*path) << ": " << (profile ? "--profile" : "--plot")
            << " needs profile points, and the case records none ("
            << (equations ? "a method.equation calculates no profile" : "profile_points = 0") << ")\n";
        return kExitUsage;
    }

    const app::Result<Calculation> calculated = calculate(c);
    if (!calculated) {
        err << "pipeseg: " << shown(*path) << ": cannot be calculated: " << shown(calculated.error()) << "\n";
        return kExitCalculation;
    }
    const Calculation& k = *calculated;
    // An outlet pressure that no flow reaches is a fault of the case, found by the search.
    if (k.solve && k.solve->outcome == app::FlowSolveOutcome::NoFlow) {
        err << shown(format_error(*path, {"known.outlet_pressure", k.solve->message})) << "\n";
        return kExitUsage;
    }
    if (!json_out) {
        out << text_report(*path, c, k, options);
        out.flush();
    }

    if (json_out) {
        out << json_report(*path, c, k);
        out.flush();
    } else if (json) {
        const std::string error = write_file_atomically(*json, json_report(*path, c, k));
        if (!error.empty()) {
            err << "pipeseg: " << shown(*json) << ": " << error << "\n";
            return kExitCalculation;
        }
    }
    if (profile) {
        const std::string error = write_file_atomically(*profile, profile_csv(k));
        if (!error.empty()) {
            err << "pipeseg: " << shown(*profile) << ": " << error << "\n";
            return kExitCalculation;
        }
    }
    if (plot) {
        const PlotImage image = plot_image(k, c.title.empty() ? *path : c.title, *format);
        const std::string error = image.error.empty() ? write_file_atomically(*plot, image.bytes) : image.error;
        if (!error.empty()) {
            err << "pipeseg: " << shown(*plot) << ": " << error << "\n";
            return kExitCalculation;
        }
    }
    const bool solved = !k.solve || k.solve->outcome == app::FlowSolveOutcome::Solved;
    if (!solved) {
        err << "pipeseg: " << shown(*path) << ": no flow found: " << k.solve->message << "\n";
        return kExitCalculation;
    }
    if (!k.line.ok()) {
        err << "pipeseg: " << shown(*path) << ": the calculation failed: " << k.line.status << "\n";
        return kExitCalculation;
    }
    if (const std::string where = missing_end_results(k.line); !where.empty()) {
        err << "pipeseg: " << shown(*path) << ": the end results at the " << where << "\n";
        return kExitCalculation;
    }
    return kExitOk;
}

int run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << main_help();
        return kExitUsage;
    }
    const std::string_view cmd = args[0];
    if (is_help(cmd)) {
        out << main_help();
        return kExitOk;
    }
    if (cmd == "--version") {
        out << "pipeseg " << kVersion << "\n";
        return kExitOk;
    }
    if (cmd == "run") return run(args.subspan(1), out, err);
    if (cmd == "sweep") return sweep_command(args.subspan(1), out, err);
    if (cmd == "components") {
        if (args.size() > 1 && !is_help(args[1]))
            return usage_error(err, "components takes no arguments", "pipeseg --help");
        out << component_list();
        return kExitOk;
    }
    return usage_error(err, "unknown command '" + std::string(cmd) + "'", "pipeseg --help");
}

}  // namespace

int run_program(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const int status = run_command(args, out, err);
    out.flush();
    if (!out && status == kExitOk) {
        err << "pipeseg: standard output cannot be written\n";
        return kExitCalculation;
    }
    return status;
}

}  // namespace pipeseg::cli
