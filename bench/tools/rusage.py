#!/usr/bin/python3
"""Runs a command and writes what it cost, as the kernel counts it for the command and for every process it
started and waited for (wait4):

    rusage.py FIGURES -- COMMAND [ARGUMENTS...]

FIGURES gets one line, "<exit status> <wall ms> <CPU ms, user and system> <peak resident kB>"; the peak is
the highest resident memory (VmHWM) that the command or any of those processes reached. The command's input
and output are its own, and its exit status is this one's.
"""
import resource
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit("usage: rusage.py FIGURES -- COMMAND [ARGUMENTS...]")
    start = time.monotonic()
    status = subprocess.call(sys.argv[3:])
    wall = (time.monotonic() - start) * 1000
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(sys.argv[1], "w", encoding="utf-8") as figures:
        figures.write("%d %.1f %.1f %d\n" % (status, wall, (usage.ru_utime + usage.ru_stime) * 1000,
                                             usage.ru_maxrss))
    sys.exit(status)


main()
