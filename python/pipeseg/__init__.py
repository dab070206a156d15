"""pipeseg: steady-state calculation of pipe segments from Python.

    import pipeseg
    r = pipeseg.run("examples/gas_transmission.toml")        # a case file, or
    r = pipeseg.run({"fluid": {...}, "known": {...}, "pipe": {...}})   # the same keys as a dict
    r.outlet.pressure, r.pressure_drop.total, r.profile["pressure"], r.json (the program's JSON)

    rows = pipeseg.sweep(case, vary=["known.mass_flow=10..100 kg/s:10"])
    rows = pipeseg.sweep(case, vary=[...], client=dask.distributed.Client("tcp://scheduler:8786"))

A case takes exactly the keys of a case file (`pipeseg run --help` lists them): quantities are
numbers in SI units or strings with a unit ("80 bar", "40 degC"). The case reader is the
program's, so a wrong key, type, unit or value raises CaseError with the same message as the
program, naming the key.

One engine per process: the engine's state is process-wide. Calls from several threads of one
process take turns; sweeps run in parallel through Dask workers, each a process of its own (give
the workers one thread each: a worker's threads would take turns on its one engine).
"""

from __future__ import annotations

import functools
import math
import os
import threading
from types import SimpleNamespace
from typing import Iterable, Mapping, Sequence

from . import _pipeseg as _core

__all__ = ["run", "sweep", "Result", "Record", "SweepResult", "CaseError", "CalculationError", "PROFILE_UNITS",
           "SWEEP_UNITS"]


class CaseError(ValueError):
    """A case that the case reader refuses: key (dotted, "pipe.length"; empty when the fault is
    not one key's), reason, and the source (the file, or "<dict>")."""

    def __init__(self, key: str, reason: str, source: str = ""):
        self.key, self.reason, self.source = key, reason, source
        text = (f"key '{key}': " if key else "") + reason
        super().__init__(f"{source}: {text}" if source and source != "<dict>" else text)


class CalculationError(RuntimeError):
    """A case that cannot be handed to the engine (the known end cannot be flashed, ...)."""


# Calls of the engine in this process take turns.
_engine = threading.Lock()


class Record(SimpleNamespace):
    """A JSON object with attribute access (a missing value, JSON's null, is None)."""

    def __init__(self, d: Mapping = ()):
        super().__init__(**{k: Record(v) if isinstance(v, dict) else v for k, v in dict(d).items()})


#: The SI unit of each quantity of a profile.
PROFILE_UNITS = _core.profile_units()

def _profile_table(columns: dict):
    """The profile's columns as they are (numpy arrays), or a pandas DataFrame of them when
    pandas is installed."""
    try:
        import pandas
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


def _section(key: str, wrap=None):
    """A Result attribute: the top key of the program's JSON document, made (just that part of the
    document) when first asked for; wrap makes the attribute of it."""

    def get(self):
        parts = self._parts
        if key not in parts:
            parts[key] = self._outcome.document([key])[key]
        return wrap(parts[key]) if wrap else parts[key]

    return functools.cached_property(get)


class Result:
    """The outcome of one case: everything the program's JSON holds (`json`, the same document as
    `pipeseg run --json`), with the parts used most as attributes: ok, status, title, inlet and
    outlet (pressure, temperature, ... as in the JSON), pressure_drop (friction, elevation,
    acceleration, total), totals, segments, relief, flow_solve, messages, and profile: one column
    a quantity, inlet to outlet (numpy arrays; a pandas DataFrame when pandas is installed), with
    profile_units the SI unit of each; profile_arrays holds the numpy arrays also with pandas.
    SI units throughout; NaN or None where a value does not exist.

    The engine's results stay in C++ until they are asked for: each attribute, the document and
    the profile are made from them when first used."""

    def __init__(self, outcome):
        self._outcome = outcome
        self._parts = {}
        self.title = outcome.title
        self.profile_units = dict(PROFILE_UNITS)

    ok = _section("status", lambda s: s["ok"])
    status = _section("status", lambda s: s["text"])
    known_end = _section("known_end")
    mass_flow = _section("mass_flow")
    inlet = _section("inlet", Record)
    outlet = _section("outlet", Record)
    totals = _section("totals", Record)
    pressure_drop = _section("totals", lambda t: Record(t["pressure_drop"]))
    liquid_volume = _section("totals", lambda t: t["liquid_volume"])
    segments = _section("segments", lambda segments: [Record(s) for s in segments])
    relief = _section("relief")
    flow_solve = _section("flow_solve")
    messages = _section("messages")

    @functools.cached_property
    def json(self) -> dict:
        """The program's JSON document (as json.loads reads `pipeseg run --json`)."""
        return self._outcome.document()

    @functools.cached_property
    def profile_arrays(self) -> dict:
        """The profile's columns as numpy arrays, whether pandas is installed or not."""
        return self._outcome.profile()

    @functools.cached_property
    def profile(self):
        return _profile_table(self.profile_arrays)

    _ATTRIBUTES = ["ok", "status", "known_end", "mass_flow", "inlet", "outlet", "totals", "pressure_drop",
                   "liquid_volume", "segments", "relief", "flow_solve", "messages", "json", "profile_arrays"]

    def __getstate__(self):
        # Everything the compiled outcome would make, in place of it; the profile is made again
        # from its arrays (pandas may be missing where the result is unpickled).
        for name in self._ATTRIBUTES:
            getattr(self, name)
        return {k: v for k, v in self.__dict__.items() if k not in ("_outcome", "_parts", "profile")}

    def __setstate__(self, state):
        self.__dict__.update(state)
        self._outcome, self._parts = None, {}

    def __repr__(self):
        return f"Result(title={self.title!r}, ok={self.ok}, status={self.status!r})"


def _raise(d: dict, source: str):
    if d.get("error") == "case":
        raise CaseError(d["key"], d["message"], source)
    if d.get("error") == "calculation":
        raise CalculationError(f"{source}: cannot be calculated: {d['message']}" if source != "<dict>" else
                               f"cannot be calculated: {d['message']}")
    if d.get("error"):
        raise ValueError(d["message"])


def _is_path(case) -> bool:
    return isinstance(case, (str, bytes, os.PathLike))


def _read(path: str) -> str:
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8")
    except FileNotFoundError:
        raise CaseError("", "cannot be read: no such file", path) from None
    except (OSError, UnicodeDecodeError) as e:
        raise CaseError("", f"cannot be read: {e}", path) from None


def _case_of(case) -> tuple[str, str]:
    """The TOML text of a case and its source name."""
    if _is_path(case):
        path = os.fsdecode(case)
        return _read(path), path
    _check_mapping(case)
    d = _core.case_text(case)
    if "text" not in d:
        raise CaseError(d["key"], d["message"], "<dict>")
    return d["text"], "<dict>"


def _check_mapping(case):
    if not isinstance(case, Mapping):
        raise TypeError(f"a case is a dict of the tables of a case file or the path of one (got {type(case).__name__})")


def _units_ready():
    error = _core.units_error()
    if error:
        raise CalculationError(error)


def run(case: Mapping | str | os.PathLike) -> Result:
    """Calculates one case: a dict with the keys of a case file, or the path of a case file.

    Raises CaseError when the case reader refuses the case (the message names the key) and
    CalculationError when the case cannot be handed to the engine. A calculation that the engine
    fails is a Result with ok False and the status and messages saying why."""
    _units_ready()
    if _is_path(case):
        source = os.fsdecode(case)
        with _engine:
            outcome = _core.run_file(source)
    else:
        _check_mapping(case)
        source = "<dict>"
        with _engine:
            outcome = _core.run_case(case)
    if isinstance(outcome, dict):
        _raise(outcome, source)
    return Result(outcome)


# ---- Sweeps ---------------------------------------------------------------------------------

#: The SI units of the quantities of a sweep row.
SWEEP_UNITS = dict(_core.sweep_columns())


class SweepResult(Sequence):
    """The rows of a sweep, one a case in the order of the product of the variations (the last
    changing fastest). A row is a dict: case (from 1), inputs (key -> value as written), ok,
    ierr, status, the quantities of SWEEP_UNITS, message."""

    def __init__(self, keys: list, rows: list):
        self.keys = list(keys)
        self.rows = rows

    def __len__(self):
        return len(self.rows)

    def __getitem__(self, i):
        return self.rows[i]

    @property
    def failed(self) -> list:
        return [r for r in self.rows if not r["ok"]]

    def column(self, name: str):
        """One quantity over the cases as a numpy array (NaN where a case has none)."""
        import numpy

        return numpy.array([float("nan") if r[name] is None else r[name] for r in self.rows], dtype=float)

    def frame(self):
        """The rows as a pandas DataFrame, one column a varied key and a quantity."""
        import pandas

        flat = []
        for r in self.rows:
            row = {"case": r["case"], **r["inputs"]}
            row.update({k: v for k, v in r.items() if k not in ("case", "inputs")})
            flat.append(row)
        return pandas.DataFrame(flat)


def _variations(vary) -> list[str]:
    if vary is None:
        return []
    if isinstance(vary, str):
        return [vary]
    if isinstance(vary, Mapping):
        out = []
        for key, spec in vary.items():
            if isinstance(spec, str):
                out.append(f"{key}={spec}")
            else:
                out.append(f"{key}=" + ",".join(str(v) for v in spec))
        return out
    return [str(v) for v in vary]


@functools.lru_cache(maxsize=4)
def _plan(text: str, source: str, variations: tuple):
    """The cases of a sweep (made once in a process for all its chunks of the sweep)."""
    plan = _core.sweep_plan(text, source, list(variations))
    if isinstance(plan, dict):
        _raise(plan, source)
    return plan


def _sweep_chunk(text: str, source: str, variations: tuple, indices: list) -> list:
    """Cases of a sweep as their rows, encoded (one task of a Dask worker: compact to send)."""
    plan = _plan(text, source, variations)
    with _engine:
        return plan.encoded(indices)


def _chunks(n: int, workers: int, chunk_size: int | None) -> list:
    """The cases in chunks of chunk_size; by default in chunks that shrink as the cases left do
    (each half the cases left a worker, down to two cases), so that a worker takes on the cost
    of a task for many cases at first, and the workers end close together."""
    chunks, a = [], 0
    while a < n:
        size = chunk_size or max(2, (n - a) // (2 * workers))
        chunks.append(list(range(a, min(a + size, n))))
        a += size
    return chunks


def _lost_row(keys, values, index: int, error: BaseException) -> dict:
    row = {"case": index + 1, "inputs": dict(zip(keys, values)), "ok": False, "ierr": None,
           "status": "worker died"}
    row.update({k: math.nan for k in SWEEP_UNITS})
    row["message"] = f"{type(error).__name__}: {error}"
    return row


def sweep(case: Mapping | str | os.PathLike, vary: Iterable[str] | Mapping | str | None = None, client=None,
          chunk_size: int | None = None) -> SweepResult:
    """Calculates the case over the product of its variations.

    vary: specifications as `pipeseg sweep --vary` takes them ("known.mass_flow=1..10 kg/s:10",
    "pipe.diameter=8 in,10 in"), or a dict {key: "LO..HI UNIT:N" or a list of values}; None (or
    none given) for the variations of the case's [sweep] table.

    Without a client the cases run one after another in this process. With a
    dask.distributed Client they run on its workers (one engine in each worker process); a case
    whose worker dies is given to another worker by the scheduler, and a case that cannot be
    finished (its workers keep dying) is a failed row, never the end of the sweep. The cases go
    to the workers in chunks, chunk_size at a time or by default in chunks sized by the number
    of workers (see _chunks), and come back as compact encoded rows."""
    _units_ready()
    text, source = _case_of(case)
    variations = tuple(_variations(vary))
    plan = _plan(text, source, variations)
    keys, n = plan.keys, plan.size
    if client is None:
        rows = []
        for i in range(n):
            with _engine:
                rows.append(plan.row(i))
        return SweepResult(keys, rows)

    from distributed import as_completed

    workers = max(1, len(client.scheduler_info().get("workers", {})))
    chunks = _chunks(n, workers, chunk_size)
    m = len(chunks)
    futures = client.map(_sweep_chunk, [text] * m, [source] * m, [variations] * m, chunks, pure=False)
    order = {f.key: k for k, f in enumerate(futures)}
    done = [None] * m
    # The results fetched as the chunks finish, while the others run.
    for f, result in as_completed(futures, with_results=True, raise_errors=False):
        k = order[f.key]
        if f.status == "finished":
            done[k] = plan.decoded(result)
        else:  # the task could not be finished on any worker: (type, error, traceback), or cancelled
            error = result[1] if isinstance(result, tuple) else result
            done[k] = [_lost_row(keys, plan.inputs(i), i, error) for i in chunks[k]]
    return SweepResult(keys, [row for rows in done for row in rows])
