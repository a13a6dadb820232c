#!/usr/bin/env bash
# Frame time of 10,000 sprites of one 20x20 cell of the test sheet moving every frame on 1280x720:
# our sprite batch node (bench_SpriteBatchBench, headless Mesa), with its reorder storm and the GL
# ceiling of the same run, next to LOVE 11.4 drawing a "stream" SpriteBatch of the same sprites
# moved the same way, in a window on Xvfb (Mesa's llvmpipe too). Both on the same CPUs with two
# llvmpipe threads; each figure is the mean frame time in milliseconds, with the ratio to LOVE.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${FRAMES:-200}
pin=(taskset -c "${BENCH_CPUS:-$(($(nproc) - 2)),$(($(nproc) - 1))}")
export LP_NUM_THREADS=2
scripts/setup.sh
if [ ! -f build/bench/build.ninja ]; then
    cmake --preset bench >/dev/null
fi
cmake --build build/bench --target bench_SpriteBatchBench >/dev/null
bench=build/bench/bench/bench_SpriteBatchBench

game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cp tests/data/sprites/sheet.png "$game/"
cat >"$game/conf.lua" <<'EOF'
function love.conf(t)
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
end
EOF
cat >"$game/main.lua" <<EOF
-- The same sprites as bench_SpriteBatchBench, placed the same way (y flipped: LOVE's origin is top left).
local N, WARM, FRAMES = 10000, 30, $frames
local batch, quad, ids, frame, start = nil, nil, {}, 0, nil
local function place(i, f)
    return (i * 37 + f * (1 + i % 5)) % 1280, (i * 53 + f * (1 + i % 3)) % 720
end
function love.errorhandler(message)
    io.stderr:write(tostring(message), "\n")
    os.exit(1)
end
function love.load()
    local sheet = love.graphics.newImage("sheet.png")
    quad = love.graphics.newQuad(128, 64, 20, 20, sheet:getDimensions())
    batch = love.graphics.newSpriteBatch(sheet, N, "stream")
    for i = 0, N - 1 do
        local x, y = place(i, 0)
        ids[i] = batch:add(quad, x - 10, 720 - y - 10)
    end
end
function love.update()
    frame = frame + 1
    if frame == WARM then start = love.timer.getTime() end
    if frame == WARM + FRAMES then
        io.write(string.format("%.1f\n", (love.timer.getTime() - start) / FRAMES * 1000))
        io.flush()
        love.event.quit()
    end
    for i = 0, N - 1 do
        local x, y = place(i, frame)
        batch:set(ids[i], quad, x - 10, 720 - y - 10)
    end
end
function love.draw()
    love.graphics.draw(batch)
end
EOF

ours=$("${pin[@]}" "$bench" --benchmark_format=csv --benchmark_min_time=3 2>/dev/null)
ms() { # the real time in ms of a benchmark, or its CPU time with "cpu"
    awk -F, -v name="\"$1/real_time\"" -v col="$([ "${2:-}" = cpu ] && echo 4 || echo 3)" \
        '$1 == name { printf "%.1f", $col / 1000 }' <<<"$ours"
}
love=$(timeout 600 "${pin[@]}" xvfb-run -a -s "-screen 0 1280x720x24" love "$game" 2>/dev/null | tail -1)

ratio() { awk -v a="$1" -v b="$love" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-40s %10s %10s %8s\n' "10,000 sprites, ms per frame" "wall" "main CPU" "vs LOVE"
for row in "batch, all moving:BM_BatchOf10000Moving" "batch, reorder storm:BM_BatchOf10000ReorderStorm" \
    "GL ceiling (one upload, one draw):BM_GlCeiling10000Quads"; do
    printf '%-40s %10s %10s %8s\n' "${row%%:*}" "$(ms "${row#*:}")" "$(ms "${row#*:}" cpu)" "$(ratio "$(ms "${row#*:}")")"
done
printf '%-40s %10s %10s %8s\n' "LOVE 11.4 SpriteBatch, all moving" "$love" "" "1.00"
