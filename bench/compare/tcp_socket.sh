#!/usr/bin/env bash
# Writes of TCP_SOCKET_BYTES (default 64 KiB) back to back over loopback: TcpSocket
# (bench_TcpSocketThroughputBench's TcpSocketWrites, the caller on another thread handing each
# buffer over) next to a plain blocking send() loop of the same buffers into the same sink, in one
# run. GB a second. A second row (<row>_writev) sets ours against a blocking loop that gathers each
# round of buffers in one writev(), as TcpSocket hands queued writes over. Beyond that loop, ours
# sends from the caller's thread only what the socket takes at once, leaves the rest to the I/O
# thread, which waits for the socket to turn writable through epoll instead of sleeping in the
# send, and reports the finished writes to the delegate on its queue, those finished back to back
# in one hop. On both sides the sink has the last of BENCH_CPUS to itself and the sender
# the others (bench::keepSinkApart), as a receiver on another machine would. The variant whose
# writes come from the delegate's queue is printed beside it.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_TcpSocketThroughputBench

bytes=${TCP_SOCKET_BYTES:-65536}
result=$(pinned "$bin/bench_TcpSocketThroughputBench" --benchmark_format=json --benchmark_filter="/$bytes(/|\$)" \
    --benchmark_repetitions="$BENCH_RUNS" --benchmark_enable_random_interleaving=true)
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | .bytes_per_second / 1e9] | .[]"; }
echo "from the delegate's queue: $(median $(side TcpSocketWritesFromDelegateQueue)) GB/s" >&2
ours=$(median $(side TcpSocketWrites/))
row "${TCP_SOCKET_ROW:-tcp_socket}" "$ours" "$(median $(side BlockingSendLoop))" "GB/s" 0.9
row "${TCP_SOCKET_ROW:-tcp_socket}_writev" "$ours" "$(median $(side BlockingWritevLoop))" "GB/s" 0.9
