#!/usr/bin/python3
# A short study of the gas-condensate flowline from Python, in the cells of a notebook (# %%).
#
#   PYTHONPATH=build/release/python /usr/bin/python3 examples/python_study.py [--dask N]
#
# With --dask N the sensitivity study runs on a Dask cluster of N worker processes on this
# machine; Client("tcp://scheduler:8786") points it at a real one. The cells are in main()
# because Dask's worker processes import this file afresh: see the end of the file.
import os
import sys

import pipeseg

here = os.path.dirname(os.path.abspath(__file__))


def main():
    # %% One case from its file: both ends, the parts of the pressure drop, the engine's messages.
    r = pipeseg.run(os.path.join(here, "gas_condensate_flowline.toml"))
    print(r.title)
    print(f"  status      {r.status}")
    print(f"  outlet      {r.outlet.pressure / 1e5:.3f} bar, {r.outlet.temperature - 273.15:.2f} degC, "
          f"regime {r.outlet.regime.name}")
    print(f"  pressure drop {r.pressure_drop.total / 1e5:.3f} bar: friction {r.pressure_drop.friction / 1e5:.3f}, "
          f"elevation {r.pressure_drop.elevation / 1e5:.3f}, acceleration {r.pressure_drop.acceleration / 1e5:.4f}")
    print(f"  liquid held up {r.liquid_volume:.1f} m3")

    # %% The same line as a dict, with the host ODE solver and nine equally spaced profile points.
    case = {
        "fluid": {"components": ["methane", "ethane", "propane", "n-butane", "n-pentane", "n-hexane",
                                 "n-heptane", "n-octane", "n-decane"],
                  "mole_fractions": [0.72, 0.08, 0.05, 0.04, 0.03, 0.03, 0.02, 0.02, 0.01]},
        "known": {"pressure": "60 bar", "temperature": "45 degC", "mass_flow": "25 kg/s"},
        "pipe": {"diameter": "254 mm", "length": "4 km", "inclination": "3 deg", "roughness": "0.045 mm"},
        "method": {"holdup": "beggs-brill", "pressure_drop": "beggs-brill", "profile_points": 9},
    }
    p = pipeseg.run(case).profile    # a DataFrame with pandas, else a dict of numpy arrays
    print("\n  distance m   pressure bar   holdup")
    for x, pr, hl in zip(p["distance"], p["pressure"], p["holdup"]):
        print(f"  {x:10.0f}   {pr / 1e5:12.3f}   {hl:6.3f}")

    # %% A value the case reader refuses is a CaseError that names its key, with the program's message.
    try:
        pipeseg.run({**case, "pipe": {**case["pipe"], "length": "-4 km"}})
    except pipeseg.CaseError as e:
        print(f"\n  refused: {e}")

    # %% A sensitivity study: flow and diameter.
    client = None
    if "--dask" in sys.argv:
        from dask.distributed import Client, LocalCluster
        n = int(sys.argv[sys.argv.index("--dask") + 1])
        client = Client(LocalCluster(n_workers=n, threads_per_worker=1, processes=True, dashboard_address=None))
    rows = pipeseg.sweep(case, {"known.mass_flow": "10..30 kg/s:5", "pipe.diameter": ["8 in", "10 in"]}, client=client)
    print("\n  mass flow   diameter   outlet bar   status")
    for row in rows:
        outlet = f"{row['outlet_pressure'] / 1e5:10.3f}" if row["ok"] else "         -"
        print(f"  {row['inputs']['known.mass_flow']:>9}   {row['inputs']['pipe.diameter']:>8}   {outlet}   {row['status']}")
    if client is not None:
        client.close()


# Dask starts each worker process afresh, and the new process imports this file again (as
# "__mp_main__"): the study runs only in the process that was started.
if __name__ == "__main__":
    main()
