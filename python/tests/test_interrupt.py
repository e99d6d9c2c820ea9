"""Ctrl-C during a long call: SIGINT raises KeyboardInterrupt while the
library is still at work, not once it is done."""

import signal
import subprocess
import sys
import textwrap
import time

# The child says when it enters the extension's function (a profile hook
# sees the call begin), then makes the call; the parent signals it a fifth
# of a second later, so that the signal comes while the library works, not
# while Python still runs the hook.
# Each call takes seconds on any machine and memory in proportion to what
# it has made, so that the signal always comes well inside it; the address
# space is limited, so that a call that no signal stops ends in
# MemoryError, not in the machine's memory. The child prints what ended
# the call and when (by time.monotonic, which the parent shares).
CHILD = textwrap.dedent(
    """
    import resource, sys, time
    import pronix, pronix._pronix
    limit = 4 << 30
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    call = eval("lambda: " + sys.argv[1])
    extension = {f for f in vars(pronix._pronix).values() if callable(f)}
    def entered(frame, event, arg):
        if event == "c_call" and arg in extension:
            sys.setprofile(None)
            print("in", flush=True)
    sys.setprofile(entered)
    try:
        call()
    except BaseException as e:
        print(type(e).__name__, time.monotonic(), flush=True)
    else:
        print("made", time.monotonic(), flush=True)
    """
)

CALLS = [
    # Batches, chunk by chunk.
    "pronix.words(10**8)",
    "pronix.words(10**8, seed=1)",
    "pronix.phrases(10**7)",
    # A unique batch from a pool of a hundred million: its list of the
    # pool's numbers is not filled before the draws begin.
    "pronix.words(5 * 10**7, 0, 8, unique=True)",
    # A unique batch from a pool past 64 bits, of long words.
    "pronix.words(2 * 10**5, 6, 2000, unique=True)",
    # One long word, and one long phrase.
    "pronix.word(3, 5 * 10**8)",
    "pronix.phrase(10**9)",
]

# The most that KeyboardInterrupt may take to come once the signal is sent:
# the library looks at the signals every few thousand draws, a millisecond
# or so, and the bound leaves a loaded machine ample room.
BOUND = 1.0


def test_sigint_interrupts_a_long_call():
    children = [
        subprocess.Popen([sys.executable, "-c", CHILD, call], stdout=subprocess.PIPE, text=True)
        for call in CALLS
    ]
    try:
        sent = []
        for call, child in zip(CALLS, children):
            assert (call, child.stdout.readline()) == (call, "in\n")
            time.sleep(0.2)
            sent.append(time.monotonic())
            child.send_signal(signal.SIGINT)
        ends = [child.stdout.readline().split() for child in children]
        statuses = [child.wait(timeout=120) for child in children]
    finally:
        for child in children:
            child.kill()
            child.wait()
    for call, at, (what, when), status in zip(CALLS, sent, ends, statuses):
        assert (call, status, what) == (call, 0, "KeyboardInterrupt")
        assert float(when) - at < BOUND, (call, float(when) - at)
