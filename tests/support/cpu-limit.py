#!/usr/bin/env python3
"""Runs one CTest entry's command within a limit of CPU time: what the command and every process
it starts take together (user + system), however long that takes on the clock. A busy machine
makes an entry slower by the clock, not dearer in CPU time, so a limit of CPU time holds on a
quiet machine and on one whose cores are shared alike; CTest's own TIMEOUT, a bound of wall time
far above it, is left for a command that hangs without computing.

Usage: cpu-limit.py SECONDS COMMAND [ARGUMENTS...]

Every process the command starts stays under this one (it takes in the orphans of its tree, as
a subreaper), so what a process left running by its parent takes counts too, and whatever the
command leaves running ends with it. Past the limit the command and all its processes end, and
this exits 1; otherwise it exits as the command did. The last line it prints says what the
command took, the sum and its user and system parts, and the wall time:
`cpu-limit: 12.3 CPU-seconds of 60 allowed (11.0 user, 1.3 system), 20.1 s` (CTest keeps it in
Testing/Temporary/LastTest.log with the entry's output; its second field is the sum, its last but
one the wall time)."""
import ctypes
import os
import signal
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")
POLL = 0.5  # seconds between two looks at the processes
PR_SET_CHILD_SUBREAPER = 36


def _ticks(pid):
    """The user and system CPU ticks of a process and of the children it waited for (0, 0 once
    it is gone)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            text = f.read()
    except OSError:
        return 0, 0
    # The command name is in parentheses and may hold spaces and parentheses itself; then come
    # utime, stime, cutime and cstime.
    utime, stime, cutime, cstime = (int(v) for v in text[text.rindex(b")") + 2:].split()[11:15])
    return utime + cutime, stime + cstime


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


def processes():
    """Every process under this one."""
    found, todo = [], _children(os.getpid())
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += _children(pid)
    return found


def reap(command):
    """Waits for the orphans taken in that have ended (not for the command: Popen waits for it)."""
    for pid in _children(os.getpid()):
        if pid != command.pid:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass


def end_all(command):
    """Ends every process under this one, the command among them, and waits for them."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in processes():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            reap(command)
            if command.poll() is not None and not _children(os.getpid()):
                return
            time.sleep(0.05)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    limit = float(argv[1])
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    started = []

    def ended_from_outside(signum, frame):
        # CTest ends an entry that passed its TIMEOUT by a signal to this process: the command too.
        if started:
            end_all(started[0])
        sys.exit(128 + signum)

    ending = {signal.SIGTERM, signal.SIGINT, signal.SIGHUP}
    for sig in ending:
        signal.signal(sig, ended_from_outside)
    # Held while the command starts (not in the command), so that a signal then still ends it.
    signal.pthread_sigmask(signal.SIG_BLOCK, ending)
    start = time.monotonic()
    command = subprocess.Popen(argv[2:], start_new_session=True,
                               preexec_fn=lambda: signal.pthread_sigmask(signal.SIG_UNBLOCK, ending))
    started.append(command)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, ending)
    used, over, seen_over = (0.0, 0.0), False, 0
    while True:
        try:
            command.wait(timeout=POLL)
            break
        except subprocess.TimeoutExpired:
            pass
        reap(command)
        usage = os.times()
        ticks = [_ticks(p) for p in processes()]
        used = (usage.children_user + sum(t[0] for t in ticks) / TICK,
                usage.children_system + sum(t[1] for t in ticks) / TICK)
        # A process waited for between two reads may count twice in one look: the limit ends the
        # command when two looks in a row pass it.
        seen_over = seen_over + 1 if sum(used) > limit else 0
        if seen_over == 2:
            over = True
            break
    # What the command left running ends with it; waited for, every process counts.
    end_all(command)
    usage = os.times()
    done = (usage.children_user, usage.children_system)
    used = max(used, done, key=sum) if over else done
    wall = time.monotonic() - start
    print(f"cpu-limit: {sum(used):.1f} CPU-seconds of {limit:g} allowed ({used[0]:.1f} user, {used[1]:.1f} system),"
          f" {wall:.1f} s", flush=True)
    if over:
        print(f"cpu-limit: {argv[2]} took more than its {limit:g} CPU-seconds and was ended", file=sys.stderr,
              flush=True)
        return 1
    status = command.returncode
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
