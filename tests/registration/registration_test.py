#!/usr/bin/python3
"""The tests that CTest registers are the tests the programs hold.

For each GoogleTest program of the build (EXECUTABLES, one line each: its
path, a tab, its labels as a CMake list): the tests CTest runs of it, by
their --gtest_filter, are those that --gtest_list_tests lists, each once,
and each carries exactly the program's labels. The presets that run the
quick suite on this tree (PRESETS, a CMake list: debug where this tree is
the debug preset's, and deb, which debian/rules runs) keep every test that
has no label, or none but those that say where a test cannot run, not what
it costs: native_only, unsanitized, install; and in debug, tree.

Usage: registration_test.py programs CTEST SOURCE_DIR BUILD_DIR EXECUTABLES
       registration_test.py presets CTEST SOURCE_DIR BUILD_DIR PRESETS
"""

import json
import os
import subprocess
import sys

# The labels that leave a test in the quick suite, as each preset runs it.
KEPT = {"native_only", "unsanitized", "install"}
KEPT_BY = {"debug": KEPT | {"tree"}, "deb": KEPT}


def start(args, cwd=None, env=None):
    """A program started with args, its output to be read by finish."""
    return subprocess.Popen(args, cwd=cwd, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finish(run):
    """The output of a run of start, which must succeed within 60 s."""
    out, err = run.communicate(timeout=60)
    if run.returncode != 0:
        sys.exit(f"{run.args}: status {run.returncode}: {err}")
    return out


def ctest_tests(out):
    """The tests in the output of `ctest --show-only=json-v1`, by name:
    each test's command and labels."""
    tests = {}
    for test in json.loads(out)["tests"]:
        labels = []
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = prop["value"]
        tests[test["name"]] = (test.get("command", []), frozenset(labels))
    return tests


def listed(out):
    """The full names of the tests in the output of --gtest_list_tests."""
    names, suite = [], None
    for line in out.splitlines():
        if line.startswith("  "):
            if suite is not None:
                names.append(suite + line.split("#")[0].strip())
        elif line.split("#")[0].rstrip().endswith("."):
            suite = line.split("#")[0].rstrip()
    return names


def check_programs(ctest, build, executables):
    """What CTest registers of each program, against what it lists."""
    with open(executables, encoding="utf-8") as f:
        programs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    # Every program at once: each takes a few tens of milliseconds to start.
    lists = {path: start([path, "--gtest_list_tests"]) for path, _ in programs}
    every = ctest_tests(finish(start(
        [ctest, "--show-only=json-v1", "--test-dir", build], build)))
    by_program = {}
    for name, (command, labels) in every.items():
        if command:
            by_program.setdefault(os.path.realpath(command[0]), []).append(
                (name, command, labels))
    failures = []
    for path, labels in programs:
        want = frozenset(label for label in labels.split(";") if label)
        holds = listed(finish(lists[path]))
        registered = []
        for name, command, got in by_program.get(os.path.realpath(path), []):
            filters = [a for a in command if a.startswith("--gtest_filter=")]
            registered.append(filters[0].split("=", 1)[1] if filters else name)
            if got != want:
                failures.append(f"{name} ({path}) has the labels "
                                f"{sorted(got)}, its program {sorted(want)}")
        if sorted(registered) != sorted(holds):
            missing = sorted(set(holds) - set(registered))
            extra = sorted(set(registered) - set(holds))
            twice = sorted({n for n in registered if registered.count(n) > 1})
            failures.append(f"{path}: {len(holds)} tests listed, "
                            f"{len(registered)} registered; not registered: "
                            f"{missing[:5]}; registered, not listed: "
                            f"{extra[:5]}; registered twice: {twice[:5]}")
    return failures, f"{len(programs)} programs, their tests as registered"


def check_presets(ctest, source, build, presets):
    """What each preset that runs the quick suite keeps of this tree."""
    presets = [p for p in presets.split(";") if p]
    env = dict(os.environ, PRONIX_BUILD_DIR=build)
    runs = {preset: start([ctest, "--show-only=json-v1", "--preset", preset],
                          source, env) for preset in presets}
    every = ctest_tests(finish(start(
        [ctest, "--show-only=json-v1", "--test-dir", build], build)))
    failures = []
    for preset in presets:
        kept = {name for name, (_, labels) in every.items()
                if labels <= KEPT_BY[preset]}
        chosen = ctest_tests(finish(runs[preset]))
        for name in sorted(kept - set(chosen)):
            failures.append(f"the test preset {preset} leaves out {name}, "
                            f"labelled {sorted(every[name][1])}")
    return failures, f"{len(every)} tests, the quick suite's kept by " + \
        ", ".join(presets)


def main():
    what, ctest, source, build, argument = sys.argv[1:6]
    if what == "programs":
        failures, summary = check_programs(ctest, build, argument)
    else:
        failures, summary = check_presets(ctest, source, build, argument)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
