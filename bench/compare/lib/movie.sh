# The movie rows (sourced after row.sh): a 1280x720, 10 s MPEG-4 clip decoded by the movie player's
# decoder (bench_MoviePlayerDecode, timed inside the program) next to `ffmpeg -benchmark -i … -f null -`
# on the same file (its own real time, from after opening and probing the input; ours leaves out what
# the same opening and probing take: no start-up on either side). Frames a second.
#   movie_row NAME BENCHMARK [FFMPEG_OUTPUT_OPTION...]
#                              prints row NAME: our BENCHMARK against ffmpeg with those options
bench_programs bench_MoviePlayerDecode

movie_row() {
    local name=$1 benchmark=$2
    shift 2
    local file frames ours=() tool=() rtime i
    file=$(mktemp --suffix=.mp4)
    trap "rm -f '$file'" EXIT
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=duration=10:size=1280x720:rate=30" -c:v mpeg4 -q:v 4 "$file"
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$file")
    for ((i = 0; i < BENCH_RUNS; i++)); do
        ours+=("$(LUMORA_MOVIE_FILE="$file" pinned "$bin/bench_MoviePlayerDecode" --benchmark_format=json \
            --benchmark_filter="^$benchmark/" | jq '.benchmarks[0]["frames/s"]')")
        rtime=$(pinned ffmpeg -nostdin -benchmark -i "$file" "$@" -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
        tool+=("$(echo "$frames / $rtime" | bc -l)")
    done
    row "$name" "$(median "${ours[@]}")" "$(median "${tool[@]}")" "frames/s" 1.0
}
