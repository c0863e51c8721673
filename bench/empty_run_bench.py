#!/usr/bin/env python3
"""An empty spool run of the real kestrin binary, whole process, next to /bin/true.

usage: bench/empty_run_bench.py KESTRIN [RUNS]

Cases, each started RUNS times (default 41), all cases alternating run by run so that
the shared machine's load falls on all alike; medians of wall time, CPU time (user +
system of the process) and peak RSS:
  true                   /bin/true
  no CUPS                an empty spool folder, CUPS_SERVER naming a socket nobody serves
  no CUPS, settings      the same with printer settings stored ("Print to PDF", 1 copy)
  CUPS                   an empty spool folder, the system's CUPS scheduler reachable
  CUPS, settings         the same with printer settings stored
Ratios: each case against /bin/true, the CUPS cases against their no-CUPS twins.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HIVE = ("Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n\"Printer\"=\"Print to PDF\"\r\n"
        "\"Copies\"=dword:00000001\r\n\r\n")


def sandbox(root, kestrin, settings):
    os.makedirs(os.path.join(root, "bin", "PRINT"))
    os.makedirs(os.path.join(root, "runtime"), mode=0o700)
    os.makedirs(os.path.join(root, "config", "quillon"))
    shutil.copy(kestrin, os.path.join(root, "bin", "kestrin"))
    # The backend modules the program loads on first need lie beside it (a build of
    # the program from before the modules has none).
    for name in ("kestrin-backends.so", "kestrin-qt.so"):
        module = os.path.join(os.path.dirname(kestrin), name)
        if os.path.exists(module):
            shutil.copy(module, os.path.join(root, "bin"))
    if settings:
        with open(os.path.join(root, "config", "quillon", "user.reg"), "w", newline="") as f:
            f.write(HIVE)


def environment(root, cups):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LPDEST", "PRINTER", "CUPS_SERVER")}
    env.update(HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CONFIG_DIRS=os.path.join(root, "config"),
               XDG_RUNTIME_DIR=os.path.join(root, "runtime"), LC_ALL="C")
    if not cups:
        env["CUPS_SERVER"] = os.path.join(root, "no-cups.sock")
    return env


# A small C starter times each run: started from Python itself, a child's peak RSS and
# start-up would include the interpreter's pages copied before exec.
STARTER = r"""
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
extern char** environ;
int main(int argc, char** argv) {
  struct timespec a, b; struct rusage u; int status; pid_t pid;
  clock_gettime(CLOCK_MONOTONIC, &a);
  if (posix_spawn(&pid, argv[1], NULL, NULL, argv + 1, environ) != 0) return 127;
  wait4(pid, &status, 0, &u);
  clock_gettime(CLOCK_MONOTONIC, &b);
  printf("%.3f %.3f %ld %d\n", (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6,
         (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3,
         u.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return 0;
}
"""


def build_starter(work):
    source, binary = os.path.join(work, "starter.c"), os.path.join(work, "starter")
    with open(source, "w") as f:
        f.write(STARTER)
    subprocess.run(["cc", "-O2", "-static", "-o", binary, source], check=True)
    return binary


def run(starter, argv, env):
    out = subprocess.run([starter] + argv, env=env, capture_output=True, text=True, check=True).stdout.split()
    if out[3] != "0":
        sys.exit("%s failed: %s" % (argv[0], out[3]))
    return float(out[0]), float(out[1]), int(out[2])


def main():
    kestrin = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 41
    work = tempfile.mkdtemp(prefix="kestrin-empty-run-")
    try:
        starter = build_starter(work)
        cases = [("true", ["/bin/true"], dict(os.environ))]
        for cups in (False, True):
            for settings in (False, True):
                name = ("CUPS" if cups else "no CUPS") + (", settings" if settings else "")
                root = os.path.join(work, name.replace(" ", "-").replace(",", ""))
                sandbox(root, kestrin, settings)
                cases.append((name, [os.path.join(root, "bin", "kestrin"), "x"], environment(root, cups)))
        results = {name: [] for name, _, _ in cases}
        for _ in range(runs):
            for name, argv, env in cases:
                results[name].append(run(starter, argv, env))
        median = {name: [statistics.median(r[i] for r in rs) for i in range(3)] for name, rs in results.items()}
        true_wall, true_cpu, _ = median["true"]
        print("%-18s %9s %9s %9s %10s %10s" % ("case", "wall ms", "CPU ms", "peak KiB", "wall/true", "wall/peer"))
        for name, (wall, cpu, rss) in median.items():
            twin = name.replace("CUPS", "no CUPS") if name.startswith("CUPS") else None
            peer = "%10.2f" % (wall / median[twin][0]) if twin else ""
            print("%-18s %9.2f %9.2f %9d %10.2f %s" % (name, wall, cpu, rss, wall / true_wall, peer))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
