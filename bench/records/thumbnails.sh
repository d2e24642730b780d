#!/usr/bin/env bash
# Thumbnails of camera-sized JPEGs: vellumix-tool picture (one process per picture, as a batch
# script would call it) against ImageMagick's convert making the same thumbnails (one process per
# picture too). Prints both times.
#   bench/records/thumbnails.sh [BUILD_DIR]   (COUNT=200 SIZE=4000x3000 THUMB=100x50 by default)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/../.."
build=${1:-${BUILD_DIR:-build}}
count=${COUNT:-200}
size=${SIZE:-4000x3000}
thumb=${THUMB:-100x50}
tw=${thumb%x*}
th=${thumb#*x}
tool=$build/src/tool/vellumix-tool
make=$build/bench/records/bench_records_makepictures
for f in "$tool" "$make"; do
  [ -x "$f" ] || { echo "missing $f: build the project first" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 1; }

cache=${CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellumix-bench/pictures-$size}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make" pictures "$cache" "$count" "$size"
"$make" catalog "$work/catalog" "$count" "$tw" "$th"
mkdir -p "$work/convert"
du -sh "$cache" | awk '{print "pictures: " $1 " in total"}'

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }

start=$(now)
for i in $(seq 1 "$count"); do
  "$tool" picture "$work/catalog" tblCurrent2_TImage "$i" "$cache/$i.jpg" >/dev/null
done
tool_s=$(calc "$(now) - $start")

start=$(now)
for i in $(seq 1 "$count"); do
  convert "$cache/$i.jpg" -resize "${tw}x${th}" -background white -gravity northwest \
    -extent "${tw}x${th}" "BMP3:$work/convert/$i.bmp"
done
convert_s=$(calc "$(now) - $start")

# The same with convert told to let the JPEG decoder scale too (not the command the target names).
start=$(now)
for i in $(seq 1 "$count"); do
  convert -define jpeg:size=$((tw * 2))x$((th * 2)) "$cache/$i.jpg" -resize "${tw}x${th}" -background white \
    -gravity northwest -extent "${tw}x${th}" "BMP3:$work/convert/$i.bmp"
done
hinted_s=$(calc "$(now) - $start")

# Both made thumbnails of the same size.
identify -format '%wx%h\n' "$work/catalog/Data/Img/tblCurrent2_TImage_1.bmp" "$work/convert/1.bmp" | sort -u |
  awk '{print "thumbnail size: " $0}'
cmp -s "$cache/1.jpg" "$work/catalog/Data/Original/tblCurrent2_TImage_1.jpg" && echo "full-size copy: identical bytes"

printf '%d pictures %s -> %s\n' "$count" "$size" "$thumb"
printf 'vellumix-tool picture (thumbnail + copy): %7.2f s  %6.1f ms/picture\n' "$tool_s" "$(calc "$tool_s * 1000 / $count")"
printf 'convert -resize -extent:                  %7.2f s  %6.1f ms/picture\n' "$convert_s" "$(calc "$convert_s * 1000 / $count")"
printf 'convert with -define jpeg:size:           %7.2f s  %6.1f ms/picture\n' "$hinted_s" "$(calc "$hinted_s * 1000 / $count")"
printf 'speed-up against convert: %.1fx\n' "$(calc "$convert_s / $tool_s")"
