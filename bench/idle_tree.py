#!/usr/bin/env python3
"""The CPU time of a program and everything it started, for bench/idle_cpu.sh.

Run inside a PID namespace of its own whose first process (pid 1) started the program: a process
the program's tree leaves behind is handed to pid 1, so the tree is the program's processes plus
every child of pid 1 that is not one of the bench's own helpers (nor this script's own shell).

    idle_tree.py measure APP SECONDS EACH HELPER...   prints "app_ns tree_ns" over SECONDS
    idle_tree.py left HELPER...                       prints the pids of the tree still alive

Time is each thread's run time in nanoseconds (/proc/PID/task/TID/schedstat). Where a thread or a
process ended during the rest, its time is only in clock ticks (/proc/PID/stat: its process's own
time keeps its ended threads', its parent's keeps its waited-for children's), so those processes
are counted in ticks, each to within one tick. EACH names a file for each process's share, one
"pid ms ticked name kinds" line each ("ticked" says a process counted in ticks) followed by its
threads that ran ("ms runs name"), or is "-".
"""
import os
import sys
import time

TICK_NS = 10**9 // os.sysconf("SC_CLK_TCK")
RUNS = {}  # tid -> its count of times on a processor at each snapshot


def read(path):
    with open(path) as file:
        return file.read()


def processes():
    """pid -> (parent, start, own ticks, waited-for children's ticks) of every process."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            text = read(f"/proc/{name}/stat")
        except OSError:
            continue
        fields = text[text.rindex(")") + 2 :].split()  # from the state on: the name may hold spaces
        table[int(name)] = (int(fields[1]), int(fields[19]), int(fields[11]) + int(fields[12]),
                            int(fields[13]) + int(fields[14]))
    return table


def tree(table, app, helpers):
    """The pids of the app's tree: its own and those of pid 1's children that are no helper's."""
    mine, pid = set(), os.getpid()
    while pid > 1 and pid in table:
        mine.add(pid)
        pid = table[pid][0]
    under = {}
    for pid, (parent, *_) in table.items():
        under.setdefault(parent, []).append(pid)
    roots = [app] + [p for p in under.get(1, []) if p != app and p not in helpers and p not in mine]
    found, todo = set(), [p for p in roots if p in table]
    while todo:
        pid = todo.pop()
        found.add(pid)
        todo += under.get(pid, [])
    return found


def threads(pid):
    """tid -> run time in ns, or None once the process has gone."""
    times = {}
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                stat = read(f"/proc/{pid}/task/{tid}/schedstat").split()
                times[int(tid)] = int(stat[0])
                RUNS[int(tid)] = RUNS.get(int(tid), []) + [int(stat[2])]
            except OSError:
                pass
    except OSError:
        return None
    return times


def snapshot(app, helpers):
    table = processes()
    return {pid: (table[pid], threads(pid)) for pid in tree(table, app, helpers)}


def read_or(path, default="?"):
    try:
        return read(path).strip()
    except OSError:
        return default


def name_of(pid):
    try:
        name = read(f"/proc/{pid}/comm").strip()
        words = read(f"/proc/{pid}/cmdline").replace("\0", " ").split()
    except OSError:
        return "?"
    # Chromium's processes by their kind.
    kinds = [w[7:] for w in words if w.startswith("--type=")]
    kinds += [w[19:] for w in words if w.startswith("--utility-sub-type=")]
    return " ".join([name] + kinds)


def spent(before, after):
    """pid -> (ns over the rest, counted in ticks) for each process alive at the end, and a
    correction for those that ended (their parents' waited-for ticks hold their whole life)."""
    result, ended = {}, 0
    for pid, (stat, times) in after.items():
        was = before.get(pid)
        if was and was[0][1] != stat[1]:
            was = None  # another process with a reused pid
        old_times = was[1] if was else {}
        waited = stat[3] - (was[0][3] if was else 0)
        if times is not None and old_times is not None and set(old_times) <= set(times):
            ns = sum(times.values()) - sum(old_times.values())
            result[pid] = (ns + waited * TICK_NS, waited > 0)
        else:
            result[pid] = ((stat[2] + waited - (was[0][2] if was else 0)) * TICK_NS, True)
    for pid, (stat, _) in before.items():
        # Its parent's waited-for ticks hold it from its start on. One left to pid 1 is not counted
        # after the first snapshot.
        if (pid not in after or after[pid][0][1] != stat[1]) and stat[0] in after:
            ended -= stat[2] + stat[3]
    return result, ended * TICK_NS


def measure(app, seconds, each, helpers):
    before = snapshot(app, helpers)
    time.sleep(seconds)
    after = snapshot(app, helpers)
    result, ended = spent(before, after)
    if each != "-":
        with open(each, "w") as out:
            for pid in sorted(result):
                ns, ticked = result[pid]
                out.write(f"{pid} {ns / 1e6:.1f} {'ticked' if ticked else '-'} {name_of(pid)}\n")
                # Its threads that ran: ms, times woken, name.
                times, old = after[pid][1] or {}, (before.get(pid, (None, {}))[1] or {})
                for tid in sorted(times, key=lambda t: old.get(t, 0) - times[t]):
                    woke = RUNS[tid][-1] - (RUNS[tid][0] if len(RUNS[tid]) > 1 else 0)
                    if times[tid] > old.get(tid, 0):
                        comm = read_or(f"/proc/{pid}/task/{tid}/comm")
                        out.write(f"    {(times[tid] - old.get(tid, 0)) / 1e6:.1f} ms {woke} runs {comm}\n")
            if ended:
                out.write(f"ended {ended / 1e6:.1f} ticked\n")
    print(result.get(app, (0, False))[0], sum(ns for ns, _ in result.values()) + ended)


if __name__ == "__main__":
    if sys.argv[1] == "measure":
        measure(int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], {int(p) for p in sys.argv[5:]})
    else:
        helpers = {int(p) for p in sys.argv[2:]}
        print(" ".join(str(p) for p in sorted(tree(processes(), 0, helpers))))
