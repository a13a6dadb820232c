#!/usr/bin/env bash
# Measures what CI pays: a cold scripts/test.sh on a fresh clone, ccache off, pinned to a few cores.
#
#   scripts/ci-budget.sh [--cores 0,1] [--rev HEAD] [--keep] [-- <test.sh arguments>]
#
# Prints the minutes for configure (with setup and the format check), build and test, the CPU
# minutes of the build, and the ten slowest compile units, links and tests.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=0,1
rev=HEAD
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --cores) cores=$2; shift 2 ;;
        --rev) rev=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --) shift; break ;;
        *) echo "ci-budget: unknown argument $1" >&2; exit 2 ;;
    esac
done
ncores=$(awk -F, '{ n = 0; for (i = 1; i <= NF; i++) { if (split($i, r, "-") == 2) n += r[2] - r[1] + 1; else n++ } print n }' <<<"$cores")

work=$(mktemp -d /tmp/lumora-ci-budget.XXXXXX)
[ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$PWD" "$work/clone"
git -C "$work/clone" checkout -q "$(git rev-parse "$rev")"
echo "ci-budget: $(git -C "$work/clone" log -1 --format='%h %s' | cut -c1-80)"
echo "ci-budget: cores $cores ($ncores jobs), ccache off, clone in $work/clone"

start=$(date +%s.%N)
status=0
(cd "$work/clone" && CCACHE_DISABLE=1 LUMORA_JOBS=$ncores taskset -c "$cores" scripts/test.sh "$@") \
    >"$work/test.out" 2>&1 || status=$?
end=$(date +%s.%N)

build="$work/clone/build/ci"
python3 - "$build" "$start" "$end" "$status" "$work/test.out" <<'EOF'
import os, re, sys
build, start, end, status, out = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]

def minutes(s): return f"{s / 60:6.1f} min"

# .ninja_log: start and end in ms from ninja's start; later lines for one output replace earlier ones.
steps = {}
with open(os.path.join(build, ".ninja_log")) as f:
    for line in f:
        if line.startswith("#"): continue
        b, e, _, target, command = line.rstrip("\n").split("\t")
        steps[target] = (int(b), int(e), command)
# A command with several outputs has a line for each: count it once.
steps = {t: (b, e) for (b, e, c), t in {(b, e, c): t for t, (b, e, c) in steps.items()}.items()}
build_wall = (max(e for b, e in steps.values()) - min(b for b, e in steps.values())) / 1000 if steps else 0
compiles = {t: (e - b) / 1000 for t, (b, e) in steps.items() if t.endswith(".o")}
links = {t: (e - b) / 1000 for t, (b, e) in steps.items() if not t.endswith(".o") and not t.endswith(".cmake")}
build_cpu = sum(compiles.values()) + sum(links.values())

logs = [open(os.path.join(build, name), errors="replace").read() for name in ("ctest.log", "ctest-watch.log")
        if os.path.exists(os.path.join(build, name))]
log = "\n".join(logs)
# The suites that wait run beside the others: the phase lasts as long as the longer run.
test_wall = max([float(m) for m in re.findall(r"Total Test time \(real\) = +([0-9.]+) sec", log)] or [0.0])
tests = re.findall(r"Test +#\d+: (\S+) .*?(Passed|Failed|\*\*\*\w+|Not Run).*? ([0-9.]+) sec", log)
test_cpu = sum(float(t[2]) for t in tests)
total = end - start
# build.ninja is written at the end of the first configure; everything before it is setup and configure.
configure = os.path.getmtime(os.path.join(build, "build.ninja")) - start if os.path.exists(os.path.join(build, "build.ninja")) else 0

print(f"total      {minutes(total)}   (test.sh exit {status})")
print(f"configure  {minutes(configure)}   (setup, format check, cmake)")
print(f"build      {minutes(build_wall)}   ({build_cpu / 60:.1f} CPU-min in {len(compiles)} compile units and {len(links)} links)")
print(f"test       {minutes(test_wall)}   ({test_cpu / 60:.1f} test-min in {len(tests)} ctest entries)")
for title, table in (("compile units", compiles), ("links", links)):
    print(f"slowest {title}:")
    for t, s in sorted(table.items(), key=lambda kv: -kv[1])[:10]:
        print(f"  {s:7.1f} s  {t}")
print("slowest tests:")
for name, state, s in sorted(tests, key=lambda t: -float(t[2]))[:10]:
    print(f"  {float(s):7.1f} s  {name}  {state}")
if status != 0:
    print("test.sh failed; its last lines:")
    print("".join(open(out, errors="replace").readlines()[-40:]))
EOF
exit $status
