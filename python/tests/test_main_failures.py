"""python3 -m pronix as a user meets it when things fail: a standard
output that is closed or full, memory that runs out, Ctrl-C, and a long
run that writes as it goes. Each case runs the command many times, or
for a while: these are slow tests."""

import re
import signal
import subprocess
import sys
import textwrap
import time

import pronix
from test_main import ENV, UNBUFFERED, run_all, run_all_code


# What standard output can refuse, and the one line each gives, whether the
# output is buffered (the last flush fails) or not (a write does).
OUTPUT_FAILURES = [
    ("exec >&-", "[Errno 9] Bad file descriptor"),
    ("exec >/dev/full", "[Errno 28] No space left on device"),
]
WRITES = [["3"], ["100000"], ["--help"], ["--version"], ["2", "--phrase", "64"], ["3", "--seed", "1"], ["0"]]


def test_output_that_fails_is_status_1_and_one_line():
    for shell, error in OUTPUT_FAILURES:
        for env in (ENV, UNBUFFERED):
            for args, done in zip(WRITES, run_all(WRITES, env=env, shell=shell)):
                said = (shell, env is UNBUFFERED, args, done.returncode, done.stderr)
                if args == ["0"] and shell != "exec >&-":
                    assert said == (*said[:3], 0, "")  # nothing to write
                else:
                    assert said == (*said[:3], 1, f"python3 -m pronix: error: {error}\n")


def test_a_memory_failure_is_status_1_and_its_line():
    word = "python3 -m pronix: error: digits=99999999999: a word that long does not fit in memory\n"
    cases = [(["-d", "99999999999"], word), (["--phrase", "64", "-d", "99999999999"], word),
             (["0", "-d", "99999999999"], word), (["--seed", "1", "-d", "99999999999"], word),
             (["-u", "-d", "99999999999"], word),
             (["--phrase", "1e18"], f"python3 -m pronix: error: {pronix.phrase_words(1e18)} words of 3 letters "
                                    "and 2 digits do not fit in memory\n")]
    for (args, said), done in zip(cases, run_all([c[0] for c in cases])):
        assert (args, done.returncode, done.stdout, done.stderr) == (args, 1, "", said)


LIMITED = textwrap.dedent(
    """
    import resource, runpy, sys
    limit = int(sys.argv[1]) << 20
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    sys.argv[0:2] = ["python3 -m pronix"]
    runpy.run_module("pronix", run_name="__main__", alter_sys=True)
    """
)


def test_under_a_memory_limit_the_message_says_what_failed():
    # The address space a little past what the interpreter takes: the word,
    # or the phrase, is refused before any of it is drawn.
    cases = [["-d", "2000000000"], ["-d", "2000000000", "--seed", "1"], ["-d", "2000000000", "-u"],
             ["--phrase", "1e10"], ["3", "--phrase", "1e10"]]
    for megabytes in (200, 400):
        for args, done in zip(cases, run_all_code(LIMITED, [[str(megabytes), *c] for c in cases])):
            assert (args, done.returncode, done.stdout) == (args, 1, "")
            (line,) = done.stderr.splitlines()
            assert re.fullmatch(r"python3 -m pronix: error: \S.* do not fit in memory", line), (args, line)


def _in_main(pid):
    """Whether the process pid runs python3 -m pronix's main: the module is
    loaded, and SIGINT is no longer Python's to catch."""
    with open(f"/proc/{pid}/maps") as maps:
        if "_pronix" not in maps.read():
            return False
    with open(f"/proc/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status)
    return not int(fields["SigCgt"], 16) & (1 << (signal.SIGINT - 1))


CTRL_C = [["100000000"], ["100000000", "--seed", "1"], ["10000000", "-u", "-p", "6", "-d", "6"],
          ["10000000", "--phrase", "64"], ["100", "--phrase", "1e10"], ["-d", "2000000000"]]


def test_ctrl_c_ends_it_by_sigint_with_nothing_said():
    # Each run is signalled inside its main, a little after it began: at
    # work making words or writing them, wherever that is.
    children = [subprocess.Popen([sys.executable, "-m", "pronix", *args], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, env=ENV) for args in CTRL_C]
    try:
        for args, child in zip(CTRL_C, children):
            deadline = time.monotonic() + 30
            while not _in_main(child.pid):
                assert time.monotonic() < deadline, args
                time.sleep(0.01)
        time.sleep(0.2)
        for child in children:
            child.send_signal(signal.SIGINT)
        done = [(child.wait(timeout=60), child.stderr.read()) for child in children]
    finally:
        for child in children:
            child.kill()
            child.wait()
    for args, (status, err) in zip(CTRL_C, done):
        assert (args, status, err) == (args, -signal.SIGINT, "")


def test_batches_are_written_as_they_are_made():
    # The first line comes out while the run holds no more than a batch: a
    # million phrases, or three million words, held at once would take
    # some 150 megabytes.
    for args in (["1000000", "--phrase", "64"], ["3000000"]):
        child = subprocess.Popen([sys.executable, "-m", "pronix", *args], stdout=subprocess.PIPE, text=True, env=ENV)
        try:
            assert child.stdout.readline().endswith("\n"), args
            with open(f"/proc/{child.pid}/status") as status:
                fields = dict(line.split(":", 1) for line in status)
        finally:
            child.kill()
            child.wait()
        peak = int(fields["VmHWM"].split()[0]) * 1024
        assert peak < 80 << 20, (args, peak)
