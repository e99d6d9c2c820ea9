#!/usr/bin/env python3
"""Times the periods of `pronix -r`: the gaps between its line breaks as
they arrive on a pipe. Usage: periods.py PRONIX [COUNT]"""
import os
import signal
import statistics
import subprocess
import sys
import time

binary = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 20

proc = subprocess.Popen([binary, "-r"], stderr=subprocess.PIPE)
stamps = []
while len(stamps) < count + 1:
    chunk = os.read(proc.stderr.fileno(), 65536)
    if not chunk:
        break
    now = time.monotonic()
    stamps += [now] * chunk.count(b"\n")
# SIGTERM, since a background job starts with SIGINT ignored and pronix
# keeps it so.
proc.send_signal(signal.SIGTERM)
proc.wait()

periods = [(b - a) * 1e3 for a, b in zip(stamps, stamps[1:count + 1])]
if len(periods) < 2:
    sys.exit(f"periods.py: only {len(periods)} periods seen")
half = len(periods) // 2
print(f"-r: {len(periods)} periods, median {statistics.median(periods):.3f} ms,"
      f" min {min(periods):.3f}, max {max(periods):.3f},"
      f" spread {max(periods) - min(periods):.3f} ms;"
      f" median of first half {statistics.median(periods[:half]):.3f},"
      f" of second half {statistics.median(periods[half:]):.3f}")
