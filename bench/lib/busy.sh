# How busy the bench cores are, from the per-core times in /proc/stat (sourced, after cores.sh).
#   core_ticks         "user kernel all": clock ticks of BENCH_CPUS since boot, summed over the
#                      cores: spent in programs (user, nice), in the kernel (system, steal, irq,
#                      softirq), in all
#   busy_percent A B   the share of the cores' time not idle between two core_ticks samples, in
#                      percent
#   wait_quiet         returns once the cores have been at most BENCH_QUIET percent busy (default 15,
#                      room for the kernel's own steady work, such as a memory monitor's thread, which
#                      may take a tenth of two idle cores) for BENCH_QUIET_SECONDS seconds in a row
#                      (default 2), or after BENCH_QUIET_WAIT seconds (default 300); prints the seconds
#                      it waited, with "!" when the cores never were quiet
BENCH_QUIET=${BENCH_QUIET:-15}
BENCH_QUIET_SECONDS=${BENCH_QUIET_SECONDS:-2}
BENCH_QUIET_WAIT=${BENCH_QUIET_WAIT:-300}

core_ticks() {
    awk -v cpus=",$BENCH_CPUS," '
        $1 ~ /^cpu[0-9]+$/ && index(cpus, "," substr($1, 4) ",") {
            user += $2 + $3
            kernel += $4 + $7 + $8 + $9
            for (i = 2; i <= 11; i++) all += $i
        }
        END { print user + 0, kernel + 0, all + 0 }' /proc/stat
}

busy_percent() {
    local a=($1) b=($2)
    local work=$((b[0] - a[0] + b[1] - a[1])) all=$((b[2] - a[2]))
    awk -v w="$work" -v t="$all" 'BEGIN { printf "%.1f", (t > 0 ? 100 * w / t : 0) }'
}

wait_quiet() {
    local waited=0 quiet=0 before after
    while ((waited < BENCH_QUIET_WAIT)); do
        before=$(core_ticks)
        sleep 1
        after=$(core_ticks)
        waited=$((waited + 1))
        if awk -v b="$(busy_percent "$before" "$after")" -v q="$BENCH_QUIET" 'BEGIN { exit !(b <= q) }'; then
            quiet=$((quiet + 1))
            if ((quiet >= BENCH_QUIET_SECONDS)); then
                echo "$waited"
                return
            fi
        else
            quiet=0
        fi
    done
    echo "$waited!"
}
