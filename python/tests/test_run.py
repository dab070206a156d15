# pipeseg.run against the program: the same results for every example, the same errors naming
# the same keys, and the forms a case may take.
import json
import pickle
import subprocess
import sys
import threading
import tomllib

import numpy
import pytest

import pipeseg
from conftest import EXAMPLES, FLOWLINE, same


def program_json(program, path, tmp_path):
    out = tmp_path / "result.json"
    subprocess.run([program, "run", str(path), "--json", str(out)], capture_output=True, check=False)
    return json.loads(out.read_text())


def assert_same_tree(a, b, where=""):
    if isinstance(a, dict):
        assert a.keys() == b.keys(), where
        for k in a:
            assert_same_tree(a[k], b[k], f"{where}.{k}")
    elif isinstance(a, list):
        assert len(a) == len(b), where
        for i, (x, y) in enumerate(zip(a, b)):
            assert_same_tree(x, y, f"{where}[{i}]")
    else:
        assert same(a, b), (where, a, b)


def plain(v):
    """A Record as the dict it was made from."""
    if isinstance(v, pipeseg.Record):
        return {k: plain(x) for k, x in vars(v).items()}
    if isinstance(v, list):
        return [plain(x) for x in v]
    return v


def column_values(column):
    return [None if isinstance(v, float) and v != v else v.item() if hasattr(v, "item") else v for v in column]


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.stem)
def test_every_example_equals_the_programs_json(program, path, tmp_path):
    j = program_json(program, path, tmp_path)
    r = pipeseg.run(path)
    # The attributes and the document, each made when first asked for.
    assert (r.ok, r.status, r.title) == (j["status"]["ok"], j["status"]["text"], j["case"]["title"])
    for name in ["known_end", "mass_flow", "inlet", "outlet", "totals", "segments", "relief", "flow_solve",
                 "messages"]:
        assert_same_tree(plain(getattr(r, name)), j[name], name)
    assert same(r.pressure_drop.total, j["totals"]["pressure_drop"]["total"])
    assert same(r.liquid_volume, j["totals"]["liquid_volume"])
    assert r.profile_units == j["profile"]["units"]
    assert_same_tree(r.json, j)
    points = j["profile"]["points"]
    assert set(j["profile"]["units"]) <= set(r.profile.keys())
    if points:
        assert set(r.profile.keys()) == set(points[0])
    for column in r.profile.keys():
        assert_same_tree(column_values(r.profile[column]), [p[column] for p in points], column)

    # The same case as a dict (the keys of the file) gives the same result.
    with open(path, "rb") as f:
        as_dict = pipeseg.run(tomllib.load(f)).json
    as_dict["case"]["file"] = j["case"]["file"]
    assert_same_tree(as_dict, j)


def test_profile_is_a_dict_of_numpy_arrays_without_pandas(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)   # import pandas fails
    r = pipeseg.run(FLOWLINE)
    assert isinstance(r.profile, dict)
    assert set(r.profile_units) <= set(r.profile)
    p = r.profile["pressure"]
    assert isinstance(p, numpy.ndarray) and p.dtype == numpy.float64 and len(p) > 2
    assert [r.profile[k].dtype for k in ("segment", "choke")] == [numpy.int64, numpy.bool_]
    # The profile ends where the segment does.
    assert p[0] == pytest.approx(r.inlet.pressure, rel=1e-6)
    assert p[-1] == pytest.approx(r.outlet.pressure, rel=1e-6)


def test_a_result_pickles_whole():
    r = pipeseg.run(FLOWLINE)
    back = pickle.loads(pickle.dumps(r))
    assert back.json == r.json
    assert back.outlet == r.outlet and back.segments == r.segments
    for k in r.profile.keys():
        assert_same_tree(column_values(back.profile[k]), column_values(r.profile[k]), k)


def test_a_result_read_after_other_cases_holds_its_own(case):
    # A result's parts are made when first asked for, after other cases may have been calculated:
    # they come from its own outcome, never from the engine's state at the time.
    fresh = pipeseg.run(case)
    expected = (fresh.outlet, fresh.status, fresh.json, list(fresh.profile_arrays["pressure"]))
    late = pipeseg.run(case)
    other = dict(case, known=dict(case["known"], mass_flow="35 kg/s"))
    assert pipeseg.run(other).outlet.pressure < fresh.outlet.pressure
    assert (late.outlet, late.status, late.json, list(late.profile_arrays["pressure"])) == expected


def test_profile_is_a_dataframe_with_pandas():
    pandas = pytest.importorskip("pandas")
    r = pipeseg.run(FLOWLINE)
    assert isinstance(r.profile, pandas.DataFrame)
    assert set(r.profile_units) <= set(r.profile.columns)
    assert r.profile["distance"].iloc[-1] > 0


def set_key(case, key, value):
    table, name = key.split(".")
    if value is KeyError:
        del case[table][name]
    else:
        case[table][name] = value


@pytest.mark.parametrize("key,value,reason", [
    ("pipe.length", "-3 m", "must be positive (got -3 m)"),
    ("pipe.length", [1, 2], "must be a length"),
    ("known.pressure", "80 kg", "is not a pressure"),
    ("known.pressure", KeyError, "missing"),
    ("known.temperature", None, "(got a Python NoneType)"),
    ("pipe.lenght", 3, "unknown key"),
    ("known.mass_flow", True, "must be a mass flow"),
    ("method.integrator", "euler", "must be \"host-ode\" or \"hamming\""),
])
def test_bad_keys_raise_case_errors_that_name_the_key(case, key, value, reason):
    case.setdefault("method", {})
    set_key(case, key, value)
    with pytest.raises(pipeseg.CaseError) as e:
        pipeseg.run(case)
    assert e.value.key == key
    assert reason in e.value.reason
    assert str(e.value).startswith(f"key '{key}': ")


def test_a_bad_file_raises_the_programs_error(program, case, tmp_path):
    bad = tmp_path / "bad.toml"
    bad.write_text(open(EXAMPLES[0], encoding="utf-8").read().replace("[pipe]", "[pipe]\nefficiency = -1", 1))
    p = subprocess.run([program, "run", str(bad)], capture_output=True, text=True)
    assert p.returncode == 2
    with pytest.raises(pipeseg.CaseError) as e:
        pipeseg.run(bad)
    assert "pipeseg: " + str(e.value) == p.stderr.strip()
    assert e.value.key == "pipe.efficiency"
    with pytest.raises(pipeseg.CaseError, match="no such file"):
        pipeseg.run(tmp_path / "none.toml")
    with pytest.raises(TypeError):
        pipeseg.run(42)


def test_numpy_values_tuples_and_plain_si_numbers_are_case_values(case):
    plain = pipeseg.run(case)
    case["units"] = "SI"                                   # plain numbers in SI units
    case["known"]["pressure"] = numpy.float64(50e5)
    case["known"]["temperature"] = numpy.float32(303.15)   # not exactly 30 degC: a different case
    case["fluid"]["components"] = ("methane", "ethane")
    case["fluid"]["mole_fractions"] = numpy.array([0.95, 0.05])
    case["method"] = {"profile_points": numpy.int64(5)}
    r = pipeseg.run(case)
    assert r.ok and len(r.profile["pressure"]) == 5
    assert r.inlet.pressure == pytest.approx(plain.inlet.pressure, rel=1e-12)
    assert r.outlet.pressure == pytest.approx(plain.outlet.pressure, rel=1e-6)


def test_a_failed_calculation_is_a_result_with_the_engines_status(case):
    case["pipe"]["length"] = "3000 km"      # far beyond what 50 bar can push 20 kg/s through
    r = pipeseg.run(case)
    assert not r.ok
    assert r.status and r.status != "calculated"
    assert r.outlet.pressure is None


def test_threads_take_turns_and_get_the_serial_results(case):
    flows = [f"{q} kg/s" for q in (10, 15, 20, 25, 30, 35)]
    def with_flow(q):
        c = {k: dict(v) if isinstance(v, dict) else v for k, v in case.items()}
        c["known"]["mass_flow"] = q
        return c
    serial = [pipeseg.run(with_flow(q)).outlet for q in flows]
    parallel = [None] * len(flows)
    def work(i):
        parallel[i] = pipeseg.run(with_flow(flows[i])).outlet
    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(flows))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert parallel == serial


def test_the_example_study_runs():
    p = subprocess.run([sys.executable, str(EXAMPLES[0].parent / "python_study.py")], capture_output=True, text=True,
                       timeout=300)
    assert p.returncode == 0, p.stderr
    assert "refused: key 'pipe.length': must be positive (got -4 km)" in p.stdout
    assert p.stdout.count("calculated") >= 10
