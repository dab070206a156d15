// The compiled part of the Python module pipeseg: a case (the keys of a case file, from a dict
// or a file) through the program's case reader and calculation. The outcome stays in C++ and
// hands out what is asked of it: parts of the program's JSON document as Python values (written
// by the program's own JSON writer, without text in between), and the profile as numpy arrays.
// The Python layer (pipeseg/__init__.py) turns the errors into exceptions and the outcome into
// result objects.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "cli/case_file.h"
#include "cli/case_table.h"
#include "cli/json_writer.h"
#include "cli/report.h"
#include "cli/sweep.h"
#include "cli/units.h"
#include "refhost/app/segment.h"

namespace py = pybind11;
namespace app = refhost::app;
using namespace pybind11::literals;

namespace {

// The unit database, read once per process.
const pipeseg::cli::Units& units() {
    static const pipeseg::cli::Units u;
    return u;
}

// ---- A dict as a case file ------------------------------------------------------------------

struct KeyError {
    std::string key, message;
};

std::string join(const std::string& prefix, const std::string& name) { return prefix.empty() ? name : prefix + "." + name; }

std::string python_type(py::handle v) { return py::str(py::type::handle_of(v).attr("__name__")).cast<std::string>(); }

toml::table table_of(py::handle mapping, const std::string& key);
toml::array array_of(py::handle sequence, const std::string& key);

// collections.abc.Mapping and numpy.array, looked up once. The references are never given back:
// they are held to the interpreter's end, when no Python object may be released any more.
py::handle mapping_type() {
    static PyObject* const t = py::object(py::module_::import("collections.abc").attr("Mapping")).release().ptr();
    return t;
}
py::handle numpy_array() {
    static PyObject* const f = py::object(py::module_::import("numpy").attr("array")).release().ptr();
    return f;
}

bool is_mapping(py::handle v) { return PyDict_Check(v.ptr()) || py::isinstance(v, mapping_type()); }

// One value: booleans, whole numbers, numbers, strings, lists and tables, as TOML has them
// (numpy scalars and arrays included); put receives it as bool, int64_t, double, std::string,
// toml::array or toml::table. The Python types that cases hold most come first.
template <class Put>
void put_value(py::handle v, const std::string& key, Put&& put) {
    PyObject* const o = v.ptr();
    auto whole = [&](PyObject* index) {
        int overflow = 0;
        const long long i = PyLong_AsLongLongAndOverflow(index, &overflow);
        if (overflow != 0) throw KeyError{key, "the whole number is too large"};
        put(static_cast<int64_t>(i));
    };
    if (PyUnicode_Check(o)) {
        put(py::cast<std::string>(v));
    } else if (PyBool_Check(o)) {
        put(o == Py_True);
    } else if (PyFloat_Check(o)) {
        put(PyFloat_AsDouble(o));
    } else if (PyLong_Check(o)) {
        whole(o);
    } else if (PyList_Check(o) || PyTuple_Check(o)) {
        put(array_of(v, key));
    } else if (PyDict_Check(o)) {
        put(table_of(v, key));
    } else if (const std::string type = python_type(v); type == "bool_") {
        put(PyObject_IsTrue(o) == 1);
    } else if (type == "ndarray") {
        put(array_of(v, key));
    } else if (is_mapping(v)) {
        put(table_of(v, key));
    } else if (py::object index = PyIndex_Check(o) ? py::reinterpret_steal<py::object>(PyNumber_Index(o)) : py::object()) {
        whole(index.ptr());
    } else if (PyErr_Occurred() || (PyNumber_Check(o) && PyObject_HasAttrString(o, "__float__"))) {
        // A number that is not whole (a numpy float offers an index that refuses).
        PyErr_Clear();
        put(py::cast<double>(py::float_(py::reinterpret_borrow<py::object>(v))));
    } else {
        throw KeyError{key, "must be a number, a string, a boolean, a list or a table (got a Python " + type + ")"};
    }
}

toml::array array_of(py::handle sequence, const std::string& key) {
    toml::array a;
    for (py::handle item : py::iter(sequence))
        put_value(item, key, [&](auto&& x) { a.push_back(std::forward<decltype(x)>(x)); });
    return a;
}

toml::table table_of(py::handle mapping, const std::string& key) {
    toml::table t;
    auto entry = [&](py::handle name_object, py::handle value) {
        if (!PyUnicode_Check(name_object.ptr()))
            throw KeyError{key, "the names of keys must be strings (got a Python " + python_type(name_object) + ")"};
        const std::string name = py::cast<std::string>(name_object);
        put_value(value, join(key, name), [&](auto&& x) { t.insert_or_assign(name, std::forward<decltype(x)>(x)); });
    };
    if (PyDict_Check(mapping.ptr())) {
        PyObject *k = nullptr, *v = nullptr;
        for (Py_ssize_t at = 0; PyDict_Next(mapping.ptr(), &at, &k, &v);) entry(k, v);
        return t;
    }
    for (py::handle item : py::iter(mapping.attr("items")())) {
        py::tuple kv = py::reinterpret_borrow<py::tuple>(item);
        entry(kv[0], kv[1]);
    }
    return t;
}

// The table of a case given as a mapping.
toml::table case_table(py::handle mapping) {
    if (!is_mapping(mapping))
        throw KeyError{"", "a case is a dict of the tables of a case file (got a Python " + python_type(mapping) + ")"};
    return table_of(mapping, "");
}

// The TOML text of a mapping; or the key and reason of a value that TOML cannot hold.
py::dict case_text(py::handle mapping) {
    try {
        std::ostringstream os;
        os << case_table(mapping);
        return py::dict("text"_a = os.str());
    } catch (const KeyError& e) {
        return py::dict("key"_a = e.key, "message"_a = e.message);
    }
}

py::dict case_error(const pipeseg::cli::CaseError& e) {
    return py::dict("error"_a = "case", "key"_a = e.key, "message"_a = e.message);
}

// ---- Outcomes -------------------------------------------------------------------------------

// A calculated case: the case as read and its calculation.
struct Outcome {
    std::string source;
    pipeseg::cli::CaseFile case_file;
    pipeseg::cli::Calculation calculation;
};

py::object text_of(std::string_view v) {
    return py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(v.data(), static_cast<Py_ssize_t>(v.size()), "replace"));
}

// The program's JSON document as Python values (dict, list, str, float, int, bool, None), as
// json.loads would read its text; with `only`, just those keys of the top object.
class PyDocument final : public pipeseg::cli::JsonSink {
public:
    using JsonSink::value;

    explicit PyDocument(const std::vector<std::string>* only = nullptr) : only_(only) {}
    py::object take() { return std::move(root_); }

    void begin_object() override { open(py::reinterpret_steal<py::object>(PyDict_New()), true); }
    void begin_array() override { open(py::reinterpret_steal<py::object>(PyList_New(0)), false); }
    void end_object() override { close(); }
    void end_array() override { close(); }
    void value(double v) override {
        if (!skipped()) put(std::isfinite(v) ? py::reinterpret_steal<py::object>(PyFloat_FromDouble(v)) : py::none());
    }
    void value(int64_t v) override {
        if (!skipped()) put(py::reinterpret_steal<py::object>(PyLong_FromLongLong(v)));
    }
    void value(bool v) override {
        if (!skipped()) put(py::bool_(v));
    }
    void value(std::string_view v) override {
        if (!skipped()) put(text_of(v));
    }
    void null() override {
        if (!skipped()) put(py::none());
    }

private:
    void on_key(std::string_view k) override {
        if (skip_depth_ > 0) return;
        if (only_ && open_.size() == 1 && std::find(only_->begin(), only_->end(), k) == only_->end()) {
            skip_value_ = true;
            return;
        }
        key_ = text_of(k);
    }
    // A scalar that is not wanted (or inside a value that is not).
    bool skipped() {
        if (skip_depth_ > 0) return true;
        if (!skip_value_) return false;
        skip_value_ = false;
        return true;
    }
    void open(py::object container, bool object) {
        if (skip_depth_ > 0 || skip_value_) {
            skip_value_ = false;
            ++skip_depth_;
            return;
        }
        put(container);
        open_.push_back({std::move(container), object});
    }
    void close() {
        if (skip_depth_ > 0) --skip_depth_;
        else open_.pop_back();
    }
    void put(const py::object& v) {
        if (open_.empty()) root_ = v;
        else if (open_.back().object) PyDict_SetItem(open_.back().container.ptr(), key_.ptr(), v.ptr());
        else PyList_Append(open_.back().container.ptr(), v.ptr());
    }

    struct Open {
        py::object container;
        bool object;
    };
    const std::vector<std::string>* only_;
    std::vector<Open> open_;
    py::object root_, key_;
    bool skip_value_ = false;
    int skip_depth_ = 0;
};

py::object document(const Outcome& o, const std::optional<std::vector<std::string>>& only) {
    PyDocument d(only ? &*only : nullptr);
    pipeseg::cli::write_json_report(d, o.source, o.case_file, o.calculation);
    return d.take();
}

template <class T>
py::array_t<T> column(const std::vector<refhost::app::LinePoint>& rows, auto&& of) {
    py::array_t<T> a(static_cast<py::ssize_t>(rows.size()));
    T* p = a.mutable_data();
    for (const refhost::app::LinePoint& r : rows) *p++ = of(r);
    return a;
}

// The profile, inlet to outlet, one numpy array a column of the JSON's profile points: the
// quantities (float, NaN where the engine has none), regime_name (str or None), segment (int,
// from 1) and choke (bool).
py::dict profile(const Outcome& o) {
    const std::vector<refhost::app::LinePoint>& rows = o.calculation.line.profile;
    py::dict out;
    for (const refhost::app::ProfileColumnInfo& c : refhost::app::profile_columns())
        out[text_of(c.key)] = column<double>(rows, [&](const auto& r) { return r.*c.member; });
    py::list names;
    for (const refhost::app::LinePoint& r : rows)
        names.append(std::isfinite(r.regime) ? text_of(refhost::app::regime_name(static_cast<int>(r.regime))) : py::none());
    out["regime_name"] = numpy_array()(names, "dtype"_a = "object");
    out["segment"] = column<int64_t>(rows, [](const auto& r) { return static_cast<int64_t>(r.segment); });
    out["choke"] = column<bool>(rows, [](const auto& r) { return r.choke; });
    return out;
}

py::dict profile_units() {
    py::dict out;
    for (const refhost::app::ProfileColumnInfo& c : refhost::app::profile_columns()) out[text_of(c.key)] = text_of(c.unit);
    return out;
}

// A parsed case through the engine: its outcome, or the error as a dict. The engine is
// restored to its start first, so that every case comes out as it does in a fresh process (as
// the program calculates it).
py::object calculate(pipeseg::cli::CaseParse parsed, const std::string& source) {
    if (!parsed) return case_error(parsed.error);
    auto o = std::make_unique<Outcome>(Outcome{source, std::move(*parsed.value), {}});
    std::string error;
    {
        py::gil_scoped_release release;
        app::reset_process();
        app::Result<pipeseg::cli::Calculation> k = pipeseg::cli::calculate(o->case_file);
        if (k) o->calculation = std::move(*k);
        else error = k.error();
    }
    if (!error.empty()) return py::dict("error"_a = "calculation", "message"_a = error);
    return py::cast(std::move(o));
}

// A case given as a mapping, read straight from its table.
py::object run_case(py::handle mapping) {
    toml::table root;
    try {
        root = case_table(mapping);
    } catch (const KeyError& e) {
        return case_error({e.key, e.message});
    }
    return calculate(pipeseg::cli::parse_case(root, units()), "<dict>");
}

py::object run_file(const std::string& path) { return calculate(pipeseg::cli::load_case(path, units()), path); }

// ---- Sweeps -----------------------------------------------------------------------------

// A sweep's plan, made once and asked for its cases.
struct Sweep {
    pipeseg::cli::SweepPlan plan;

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& v : plan.variations()) out.push_back(v.key);
        return out;
    }
    void check(size_t i) const {
        if (i >= plan.size()) throw py::index_error("case " + std::to_string(i) + " of " + std::to_string(plan.size()));
    }
};

// The plan of the variations given, or without any those of the case's [sweep] table; or what
// is wrong.
std::optional<pipeseg::cli::SweepPlan> make_plan(const std::string& text, const std::string& source,
                                                 const std::vector<std::string>& specs, std::string& error) {
    std::vector<pipeseg::cli::Variation> vs;
    for (const std::string& s : specs) {
        pipeseg::cli::VariationParse p = pipeseg::cli::parse_variation(s);
        if (!p.value) {
            error = "variation '" + s + "': " + p.error;
            return std::nullopt;
        }
        vs.push_back(std::move(*p.value));
    }
    if (specs.empty()) {
        pipeseg::cli::SweepTable table = pipeseg::cli::read_sweep_table(text, source);
        error = table.error;
        if (error.empty() && !table.present) error = "a sweep needs variations, or a [sweep] table in the case";
        if (!error.empty()) return std::nullopt;
        vs = std::move(table.variations);
    }
    return pipeseg::cli::SweepPlan::make(text, source, std::move(vs), error);
}

// The sweep; or what is wrong as a dict: a variation, or a key of the case that is not varied
// (every case would fail on it).
py::object sweep_plan(const std::string& text, const std::string& source, const std::vector<std::string>& specs) {
    std::string error;
    std::optional<pipeseg::cli::SweepPlan> plan = make_plan(text, source, specs, error);
    if (!plan) return py::dict("error"_a = "variation", "message"_a = error);
    const pipeseg::cli::CaseParse first = pipeseg::cli::parse_case(plan->case_text(0), source, units());
    if (!first) {
        bool varied = false;
        for (const auto& v : plan->variations()) varied = varied || v.key == first.error.key;
        if (!varied) return case_error(first.error);
    }
    return py::cast(Sweep{std::move(*plan)});
}

py::dict row_dict(const Sweep& sweep, const pipeseg::cli::SweepRow& r) {
    const auto& variations = sweep.plan.variations();
    py::dict d;
    d["case"] = r.index + 1;
    py::dict inputs;
    for (size_t k = 0; k < r.inputs.size() && k < variations.size(); ++k) inputs[text_of(variations[k].key)] = text_of(r.inputs[k]);
    d["inputs"] = inputs;
    d["ok"] = r.ok;
    d["ierr"] = r.ierr ? py::object(py::int_(*r.ierr)) : py::object(py::none());
    d["status"] = text_of(r.status);
    const auto cols = pipeseg::cli::sweep_columns();
    for (size_t k = 0; k < cols.size(); ++k) d[text_of(cols[k].key)] = r.values[k];
    d["message"] = text_of(r.message);
    return d;
}

// Case i as its row.
py::dict sweep_row(const Sweep& sweep, size_t i) {
    sweep.check(i);
    pipeseg::cli::SweepRow row;
    {
        py::gil_scoped_release release;
        row = pipeseg::cli::run_sweep_case(sweep.plan, i, units());
    }
    return row_dict(sweep, row);
}

// Cases as their rows encoded as the program's workers send them: compact, and exact.
std::vector<std::string> sweep_encoded(const Sweep& sweep, const std::vector<size_t>& indices) {
    for (size_t i : indices) sweep.check(i);
    std::vector<std::string> out;
    py::gil_scoped_release release;
    for (size_t i : indices) out.push_back(pipeseg::cli::encode_row(pipeseg::cli::run_sweep_case(sweep.plan, i, units())));
    return out;
}

py::list sweep_decoded(const Sweep& sweep, const std::vector<std::string>& lines) {
    py::list out;
    for (const std::string& line : lines) {
        const std::optional<pipeseg::cli::SweepRow> r = pipeseg::cli::decode_row(line);
        if (!r) throw py::value_error("not an encoded row of a sweep");
        out.append(row_dict(sweep, *r));
    }
    return out;
}

// The values varied in case i, as its row shows them.
std::vector<std::string> sweep_inputs(const Sweep& sweep, size_t i) {
    sweep.check(i);
    std::vector<std::string> out;
    for (const pipeseg::cli::SweepValue* v : sweep.plan.values(i)) out.push_back(v->text);
    return out;
}

py::list sweep_columns() {
    py::list out;
    for (const pipeseg::cli::SweepColumn& c : pipeseg::cli::sweep_columns())
        out.append(py::make_tuple(std::string(c.key), std::string(c.unit)));
    return out;
}

}  // namespace

PYBIND11_MODULE(_pipeseg, m) {
    m.doc() = "The compiled part of pipeseg: case reader, engine and sweep rows.";
    py::class_<Outcome>(m, "Outcome", "A calculated case.")
        .def_property_readonly("title", [](const Outcome& o) { return o.case_file.title; })
        .def("document", &document, "The program's JSON document as Python values; only: just these top keys.",
             "only"_a = py::none())
        .def("json_text", [](const Outcome& o) { return pipeseg::cli::json_report(o.source, o.case_file, o.calculation); },
             "The program's JSON document as text.")
        .def("profile", &profile, "The profile as numpy arrays, one a column.");
    m.def("case_text", &case_text, "The TOML text of a case given as a mapping.");
    m.def("run_case", &run_case, "Calculates the case given as a mapping.", "case"_a);
    m.def("run_file", &run_file, "Calculates the case file.", "path"_a);
    m.def("profile_units", &profile_units, "The SI unit of each quantity of the profile.");
    py::class_<Sweep>(m, "Sweep", "The cases of a sweep.")
        .def_property_readonly("keys", &Sweep::keys)
        .def_property_readonly("size", [](const Sweep& s) { return s.plan.size(); })
        .def("row", &sweep_row, "Case index as its row.", "index"_a)
        .def("encoded", &sweep_encoded, "Cases as their rows, encoded.", "indices"_a)
        .def("decoded", &sweep_decoded, "Encoded rows as rows.", "lines"_a)
        .def("inputs", &sweep_inputs, "The values varied in case index.", "index"_a);
    m.def("sweep_plan", &sweep_plan, "The sweep of the case text over the variations (none: its [sweep] table).",
          "text"_a, "source"_a, "variations"_a);
    m.def("sweep_columns", &sweep_columns);
    m.def("units_error", [] { return units().ok() ? std::string() : units().load_error(); });
}
