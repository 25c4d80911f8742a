#!/usr/bin/env bash
# The command line of the real program where no display can be opened: --help and --version,
# exports, their errors (one line, exit status 2, no file left), a map that cannot be held in
# memory or written (exit status 1), Qt's own options still taken, a scale factor that leaves
# no usable window refused, and the manual page naming every option that --help names.
# Usage: command_line_test.sh FIELDMAP VERSION MANPAGE [--no-memory-limit]
# --no-memory-limit leaves out the map too large to allocate and the file too large to encode,
# which need a limit on the address space that sanitizers and emulators cannot run under.
set -uo pipefail

fieldmap=$1
version=$2
manpage=$3
memory_limit=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The exports are written here, and nothing else is.
mkdir "$work/files" && cd "$work/files" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the program without any display; sets status, out and err.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
        "$fieldmap" "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

run --help
[ "$status" -eq 0 ] || fail "--help: status $status"
[[ "$out" == "Usage: fieldmap "* ]] || fail "--help printed: $out"
help=$out
run --version
[ "$status" -eq 0 ] && [ "$out" = "fieldmap $version" ] && [ -z "$err" ] \
    || fail "--version: status $status, printed '$out' '$err'"

# The manual page, as man shows it, names every option of --help.
page=$(MANWIDTH=200 man -l "$manpage" 2>&1 | col -b)
for option in $(grep -o -E '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the manual page does not name $option"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"

# A map written: a PNG of the size asked for.
run --export grey.png
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "export: status $status, $err"
[[ "$(file -b grey.png)" == "PNG image data, 482 x 378,"* ]] || fail "grey.png: $(file -b grey.png)"
run --export wide.ppm --map threshold --size 1000x3 --source 1=500,1 --source 2=-9,2147483647
[ "$status" -eq 0 ] || fail "threshold export: status $status, $err"
[[ "$(file -b wide.ppm)" == "Netpbm image data, size = 1000 x 3, rawbits, pixmap" ]] \
    || fail "wide.ppm: $(file -b wide.ppm)"

# Wrong arguments, read before anything is written (the parser's own test has every case): a
# one-line message on stderr that names the argument, status 2, nothing on stdout and no file.
while IFS='|' read -r arguments names; do
    rm -f ./*
    # shellcheck disable=SC2086 # the arguments are split as written in the table
    run $arguments
    listing=$(ls -A)
    [ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [[ "$err" == "fieldmap: "* ]] \
        && [[ "$err" == *"$names"* ]] && [ -z "$out" ] && [ -z "$listing" ] \
        || fail "$arguments: status $status, stderr '$err', files '$listing'"
done <<'EOF_CASES'
--frobnicate|frobnicate
--export map.gif|.gif
--export map.png --size 0x378|0x378
EOF_CASES

# A file that cannot be written: status 1, and nothing left.
run --export missing/map.png
[ "$status" -eq 1 ] && [[ "$err" == "fieldmap: cannot write missing/map.png"* ]] \
    && [ "$(wc -l <"$work/err")" -eq 1 ] || fail "unwritable: status $status, $err"
mkdir taken.png
run --export taken.png
[ "$status" -eq 1 ] && [ "$(ls -A)" = "taken.png" ] || fail "a folder as file: status $status, $(ls -A)"
rmdir taken.png

# A map too large for the memory there is: status 1, as for any map that cannot be written, and
# no file.
if [ "$memory_limit" != --no-memory-limit ]; then
    (ulimit -v 1000000 && run --export huge.png --size 30000x30000 && echo "$status $err" >"$work/result")
    read -r status err <"$work/result"
    [ "$status" -eq 1 ] && [[ "$err" == *"too large"* ]] && [ -z "$(ls -A)" ] \
        || fail "too large: status $status, $err, $(ls -A)"
    # A map that fits but whose file does not, encoded in memory: status 1 in one line, and the
    # former file whole.
    for file in keep.bmp keep.ppm; do
        rm -f ./*
        echo former >"$file"
        rm -f "$work/result"
        (ulimit -v 1500000 && run --export "$file" --size 20000x10000 \
            && echo "$status $(wc -l <"$work/err") $err" >"$work/result")
        read -r status lines err <"$work/result"
        [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] && [[ "$err" == "fieldmap: cannot write $file: "* ]] \
            && [ "$(cat "$file")" = former ] && [ "$(ls -A)" = "$file" ] \
            || fail "$file out of memory while encoded: status $status, $err, $(ls -A)"
    done
    rm -f ./*
fi

# Qt's own options still reach Qt: the window opens on the platform named, and runs until
# stopped.
run -platform offscreen --version
[ "$status" -eq 0 ] || fail "-platform with --version: status $status"
timeout 5 env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" \
    "$fieldmap" -platform offscreen >/dev/null 2>&1
status=$?
[ "$status" -eq 124 ] || fail "-platform offscreen: the program ended with $status before it was stopped"

# A QT_SCALE_FACTOR that leaves no usable window (not a positive number, or a window of the
# designed size under a pixel or over 32767 pixels a side) is refused in one line with status 1
# before Qt starts; a usable one is taken, and an export, which has no window, takes any.
while IFS='|' read -r factor arguments outcome; do
    rm -f ./*
    # shellcheck disable=SC2086 # the arguments are split as written in the table
    timeout 3 env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" QT_SCALE_FACTOR="$factor" \
        "$fieldmap" $arguments >"$work/out" 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
    case $outcome in
    refused)
        [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] \
            && [[ "$err" == "fieldmap: QT_SCALE_FACTOR=$factor "* ]] ;;
    runs) [ "$status" -eq 124 ] ;;
    exported) [ "$status" -eq 0 ] && [ "$(ls -A)" = scaled.png ] ;;
    esac || fail "QT_SCALE_FACTOR=$factor $arguments: not $outcome: status $status, '$err'"
done <<'EOF_FACTORS'
0|-platform offscreen|refused
-1|-platform offscreen|refused
nan|-platform offscreen|refused
inf|-platform offscreen|refused
1e9|-platform offscreen|refused
68|-platform offscreen|refused
0.001|-platform offscreen|refused
0.0026|-platform offscreen|refused
0.5|-platform offscreen|runs
2|-platform offscreen|runs
0|--export scaled.png|exported
EOF_FACTORS
rm -f ./*

echo "$failures failed"
[ "$failures" -eq 0 ]
