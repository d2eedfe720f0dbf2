#!/usr/bin/env python3
"""Runs end-to-end scenarios against the real zelk program.

  run_scenario.py --zelk build-test/zelk --list
  run_scenario.py --zelk build-test/zelk first_start [more names...]

Screenshots and logs of each scenario go to --out/<scenario>/ (default: ./e2e-artifacts).
"""

import argparse
import importlib.util
import os
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import zelkdriver  # noqa: E402

SCENARIOS = {}


def scenario(fn):
    """Marks a function taking a Session as a scenario named after the function."""
    SCENARIOS[fn.__name__] = fn
    return fn


def load_scenarios():
    folder = os.path.join(HERE, "scenarios")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py") and not name.startswith("_"):
            found = importlib.util.spec_from_file_location("scenarios." + name[:-3], os.path.join(folder, name))
            mod = importlib.util.module_from_spec(found)
            mod.scenario = scenario
            found.loader.exec_module(mod)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zelk", required=True, help="the zelk program to drive")
    ap.add_argument("--out", default="e2e-artifacts", help="folder for screenshots and logs")
    ap.add_argument("--list", action="store_true", help="print the scenario names")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    load_scenarios()
    if args.list:
        print("\n".join(sorted(SCENARIOS)))
        return 0
    names = args.names or sorted(SCENARIOS)
    failed = []
    for name in names:
        if name not in SCENARIOS:
            print(f"no scenario {name}; known: {', '.join(sorted(SCENARIOS))}")
            return 2
        session = zelkdriver.Session(args.zelk, args.out, name)
        t0 = time.monotonic()
        try:
            SCENARIOS[name](session)
            print(f"PASS {name} ({time.monotonic() - t0:.1f} s)")
        except zelkdriver.ScenarioFailure as e:
            failed.append(name)
            print(f"FAIL {name} ({time.monotonic() - t0:.1f} s): {e}")
        except Exception:  # noqa: BLE001 - a broken scenario fails with its trace and last screenshot
            failed.append(name)
            print(f"FAIL {name}: {traceback.format_exc()}  last screenshot: {session.last_shot}")
        finally:
            session.stop()
        print(f"  screenshots: {session.out}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
