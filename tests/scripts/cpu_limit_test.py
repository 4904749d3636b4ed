#!/usr/bin/env python3
"""Checks tests/support/cpu-limit.py, which runs each CTest entry within a limit of CPU time: time
spent waiting does not count, time spent by any process the command started does (alive, waited
for by its parent, or left running by it), a command past the limit ends with every process it
started, what it leaves running ends with it, and otherwise the command's exit status (a skip's
77 among them) is the entry's. (CTest runs this check without the limit around it, which would
otherwise judge its own test.)"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LIMIT = os.path.join(ROOT, "tests", "support", "cpu-limit.py")
SPIN = "while :; do :; done"
# A child of about a quarter of a CPU-second, within a limit of half a second on its own even on
# a busy machine (a Python child's start alone may pass it there), whose parent takes a hundredth
# of that to start and wait for it: many of them pass the limit only as the parent's waited-for
# children's time counts.
SHORT = "( i=0; while [ $i -lt 60000 ]; do i=$((i+1)); done )"
# A child that takes `seconds` of CPU time, however long the machine takes to give it.
def spinner(seconds):
    return f'{sys.executable} -c "import time; all(iter(lambda: time.process_time() < {seconds}, False))"'


def run(limit, script, timeout=60):
    return subprocess.run([sys.executable, LIMIT, str(limit), "bash", "-c", script],
                          capture_output=True, text=True, timeout=timeout)


def line(out):
    """The last line's sum, its user and system parts and the wall time; the parts add up to the sum."""
    m = re.search(r"^cpu-limit: ([0-9.]+) CPU-seconds of ([0-9.]+) allowed \(([0-9.]+) user, ([0-9.]+) system\),"
                  r" ([0-9.]+) s$", out, re.M)
    assert m, out
    cpu, user, system, wall = (float(m.group(i)) for i in (1, 3, 4, 5))
    assert abs(user + system - cpu) <= 0.11, out
    return cpu, user, system, wall


def used(out):
    cpu, _, _, wall = line(out)
    return cpu, wall


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


class CpuLimit(unittest.TestCase):
    def test_the_command_exits_as_it_would_and_waiting_does_not_count(self):
        # (script, exit status): waiting two seconds within a limit of one, a status of its own,
        # a skip, an end by a signal.
        for script, status in [("sleep 2", 0), ("sleep 0.1; exit 7", 7), ("exit 77", 77),
                               ("kill -TERM $$", 128 + signal.SIGTERM)]:
            with self.subTest(script=script):
                r = run(1, script)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertNotIn("was ended", r.stderr)
                cpu, _ = used(r.stdout)
                self.assertLess(cpu, 1)

    def test_what_a_waited_for_child_took_counts(self):
        r = run(30, f"{spinner(1)}; exit 0")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertGreaterEqual(used(r.stdout)[0], 1)

    def test_the_user_and_system_parts_each_hold_what_the_command_spent_so(self):
        # A child that spends its time in its own code, and one that spends it in the kernel
        # (copying /dev/zero); each writes what it counted itself of either part.
        with tempfile.TemporaryDirectory() as tmp:
            own = os.path.join(tmp, "own")
            for part, loop in [("user", "while os.times().user < 1: pass"),
                               ("system", "f = open('/dev/zero', 'rb', buffering=0)\n"
                                          "while os.times().system < 1: f.read(1 << 20)")]:
                with self.subTest(part=part):
                    child = f"import os\n{loop}\nt = os.times()\nprint(t.user, t.system)"
                    r = run(30, f'{sys.executable} -c "{child}" >{own}; exit 0')
                    self.assertEqual(r.returncode, 0, r.stderr)
                    child_user, child_system = (float(v) for v in read(own).split())
                    _, user, system, _ = line(r.stdout)
                    self.assertGreaterEqual(user, child_user - 0.05, r.stdout)
                    self.assertGreaterEqual(system, child_system - 0.05, r.stdout)

    def test_a_command_past_its_limit_ends_with_every_process_it_started(self):
        # The spin in the command itself, in a child it waits for, in a child running beside it
        # while the command waits, in a grandchild of its own session, in children each within
        # the limit, waited for one after another, and in a process its parent left running.
        with tempfile.TemporaryDirectory() as tmp:
            pids = os.path.join(tmp, "pids")
            for script in [SPIN, f"bash -c '{SPIN}'", f"bash -c '{SPIN}' & echo $! >>{pids}; sleep 100",
                           f"setsid bash -c '{SPIN}' & echo $! >>{pids}; wait",
                           f"bash -c 'while :; do {SHORT}; done'",
                           f"bash -c '{{ {SPIN}; }} & echo $! >>{pids}'; sleep 100"]:
                with self.subTest(script=script):
                    start = time.monotonic()
                    r = run(0.5, script)
                    self.assertEqual(r.returncode, 1, r.stdout)
                    self.assertIn("took more than its 0.5 CPU-seconds and was ended", r.stderr)
                    self.assertLess(time.monotonic() - start, 30)
                    self.assertGreater(used(r.stdout)[0], 0.5)
            for pid in read(pids).split():
                self.assertFalse(alive(int(pid)), f"process {pid} outlived its command")

    def test_what_the_command_leaves_running_ends_with_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            pid_file = os.path.join(tmp, "pid")
            start = time.monotonic()
            r = run(30, f"bash -c 'sleep 100 & echo $! >{pid_file}'; exit 0")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertLess(time.monotonic() - start, 30)
            self.assertFalse(alive(int(read(pid_file))))

    def test_ended_from_outside_the_command_ends_too(self):
        with tempfile.TemporaryDirectory() as tmp:
            pid_file = os.path.join(tmp, "pid")
            with subprocess.Popen([sys.executable, LIMIT, "100", "bash", "-c", f"echo $$ >{pid_file}; sleep 100"],
                                  stdout=subprocess.DEVNULL) as proc:
                while not os.path.exists(pid_file) or not read(pid_file).strip():
                    time.sleep(0.05)
                proc.send_signal(signal.SIGTERM)   # as CTest ends an entry past its TIMEOUT
                self.assertEqual(proc.wait(timeout=30), 128 + signal.SIGTERM)
            self.assertFalse(alive(int(read(pid_file))))


if __name__ == "__main__":
    unittest.main()
