# Sweeps on a Dask cluster of separate worker processes on this machine: the same rows as the
# serial sweep, case by case, also when a worker is killed in the middle of the sweep.
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

distributed = pytest.importorskip("distributed")

import pipeseg
from conftest import EXAMPLES, FLOWLINE, same_rows

VARY = ["known.mass_flow=10..40 kg/s:6", "pipe.diameter=8 in,10 in,-1 in"]


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                       silence_logs=50)
    c = distributed.Client(cluster)
    yield c
    c.close()
    cluster.close()


def test_the_dask_sweep_equals_the_serial_sweep(client):
    serial = pipeseg.sweep(FLOWLINE, VARY)
    on_cluster = pipeseg.sweep(FLOWLINE, VARY, client=client)
    same_rows(list(on_cluster), list(serial))
    # The cases ran in the workers, each a process of its own.
    pids = set(client.run(os.getpid).values())
    assert len(pids) == 2 and os.getpid() not in pids


def test_a_worker_killed_in_the_middle_of_the_sweep_loses_no_case(client):
    vary = ["known.mass_flow=5..30 kg/s:80"]
    serial = pipeseg.sweep(FLOWLINE, vary)
    pids = list(client.run(os.getpid).values())
    result = {}
    t = threading.Thread(target=lambda: result.setdefault("rows", pipeseg.sweep(FLOWLINE, vary, client=client)))
    t.start()
    # Kill one worker once some cases are done and others are not.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and t.is_alive():
        done = sum(len(keys) for keys in client.has_what().values())
        if done >= 5:
            break
        time.sleep(0.005)
    assert t.is_alive(), "the sweep ended before a worker could be killed"
    os.kill(pids[0], signal.SIGKILL)
    t.join(timeout=300)
    assert not t.is_alive()
    same_rows(list(result["rows"]), list(serial))


def test_the_example_study_runs_on_a_cluster_of_its_own():
    # Dask's worker processes import the script afresh: the study runs once, in its own process,
    # instead of each worker starting a cluster of its own.
    study = EXAMPLES[0].parent / "python_study.py"
    p = subprocess.run([sys.executable, str(study), "--dask", "2"], capture_output=True, text=True, timeout=120)
    assert p.returncode == 0, p.stderr
    assert p.stdout.count("refused: key 'pipe.length'") == 1
    rows = [line for line in p.stdout.splitlines() if " kg/s " in line]
    assert len(rows) == 10 and all(row.endswith(" calculated") for row in rows), p.stdout
