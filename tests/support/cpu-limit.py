#!/usr/bin/env python3
"""Runs one CTest entry's command within a limit of CPU time: what the command and every process
it starts take together (user + system), however long that takes on the clock. A busy machine
makes an entry slower by the clock, not dearer in CPU time, so a limit of CPU time holds on a
quiet machine and on one whose cores are shared alike; CTest's own TIMEOUT, a bound of wall time
far above it, is left for a command that hangs without computing.

Usage: cpu-limit.py SECONDS COMMAND [ARGUMENTS...]

Ends the command (its process group, and every process of its tree) when it passes the limit, and
exits 1 then; otherwise exits as the command did. The last line it prints says what the command
took: `cpu-limit: 12.3 CPU-seconds of 60 allowed, 20.1 s` (CTest keeps it in
Testing/Temporary/LastTest.log with the entry's output)."""
import os
import signal
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")
POLL = 0.5  # seconds between two looks at the process tree


def _ticks(pid):
    """The CPU ticks of a process and of the children it waited for (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            text = f.read()
    except OSError:
        return 0
    # The command name is in parentheses and may hold spaces and parentheses itself.
    return sum(int(v) for v in text[text.rindex(b")") + 2:].split()[11:15])


def _children(pid):
    """The processes a process (any of its threads) started and has not waited for."""
    found = []
    try:
        threads = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for tid in threads:
        try:
            with open(f"/proc/{pid}/task/{tid}/children", "rb") as f:
                found += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return found


def tree(root):
    """The CPU-seconds of the process root and of the processes under it, alive or waited for,
    and the processes under it."""
    under, todo = [], _children(root)
    while todo:
        pid = todo.pop()
        under.append(pid)
        todo += _children(pid)
    return sum(_ticks(pid) for pid in [root, *under]) / TICK, under


def end(proc):
    """Ends the command: its process group and the processes under it that left the group."""
    _, under = tree(proc.pid)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in under:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=5)
            return
        except subprocess.TimeoutExpired:
            pass


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    limit = float(argv[1])
    start = time.monotonic()
    proc = subprocess.Popen(argv[2:], start_new_session=True)

    def ended_from_outside(signum, frame):
        # CTest ends an entry that passed its TIMEOUT by a signal to this process: the command too.
        end(proc)
        sys.exit(128 + signum)

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, ended_from_outside)
    used, over, seen_over = 0.0, False, 0
    while True:
        try:
            proc.wait(timeout=POLL)
            break
        except subprocess.TimeoutExpired:
            pass
        used = tree(proc.pid)[0]
        # A process waited for between two reads of the tree may count twice in one look: the
        # limit ends the command when two looks in a row pass it.
        seen_over = seen_over + 1 if used > limit else 0
        if seen_over == 2:
            over = True
            end(proc)
            break
    if not over:
        # Waited for, the command's count holds every process of its tree that it (or one under
        # it) waited for.
        usage = os.times()
        used = usage.children_user + usage.children_system
    wall = time.monotonic() - start
    print(f"cpu-limit: {used:.1f} CPU-seconds of {limit:g} allowed, {wall:.1f} s", flush=True)
    if over:
        print(f"cpu-limit: {argv[2]} took more than its {limit:g} CPU-seconds and was ended", file=sys.stderr,
              flush=True)
        return 1
    return proc.returncode if proc.returncode >= 0 else 128 - proc.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
