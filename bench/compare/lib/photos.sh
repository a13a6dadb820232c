# Twenty different camera-size JPEGs (4032x3024, quality 90), made once and kept under
# ~/.cache/lumora-bench/photos20 (sourced by the rows that need them; sets $photos).
photos=${XDG_CACHE_HOME:-$HOME/.cache}/lumora-bench/photos20
if [ ! -f "$photos/.complete" ]; then
    mkdir -p "$photos"
    for ((i = 0; i < 20; i++)); do
        /usr/bin/convert -size 4032x3024 -seed "$((i + 1))" plasma:fractal -quality 90 "$photos/IMG_$i.jpg"
    done
    touch "$photos/.complete"
fi
cat "$photos"/*.jpg >/dev/null
