#!/usr/bin/env bash
# What an export does to the files around it: it replaces a regular file whole or not at all,
# never a link, folder, device, FIFO or socket; a full disk, a file size limit or a signal
# leaves the former file and nothing else; a folder it cannot read is written all the same;
# names are bytes; messages stay on one line.
# Usage: export_file_test.sh FIELDMAP
# Rows that need root (a device node, a tmpfs, another user's link, no /proc) are skipped with
# a reason without it.
set -uo pipefail

fieldmap=$(realpath "$1")
work=$(mktemp -d)
mounted=
cleanup() {
    [ -z "$mounted" ] || umount "$mounted"
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
skip() { echo "skipped: $*"; }
root=false
[ "$(id -u)" -eq 0 ] && root=true

# Runs the program without any display in the folder $dir; sets status and err.
run() {
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
        "$fieldmap" "$@" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
}

# What a folder holds, each entry with its kind, size, inode, time and link target: a change to
# any of them shows.
listing() {
    find "$1" -mindepth 1 -printf '%P %y %s %i %T@ %l\n' | sort
}

# A fresh folder for one row.
fresh() {
    dir=$work/row
    rm -rf "$dir"
    mkdir "$dir"
}

# Targets that are not regular files: the export is refused with status 1 in one line, and the
# folder, the target and what a link leads to are as they were.
while IFS='|' read -r name needs_root make; do
    fresh
    if [ "$needs_root" = root ] && ! $root; then
        skip "$name: needs root"
        continue
    fi
    (cd "$dir" && eval "$make") || { fail "$name: could not be made"; continue; }
    before=$(listing "$dir")
    run --export target.png
    lines=$(wc -l <"$work/err")
    [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] && [[ "$err" == "fieldmap: cannot write target.png: "* ]] \
        || fail "$name: status $status, '$err'"
    [ "$(listing "$dir")" = "$before" ] || fail "$name: the folder changed: $(listing "$dir")"
done <<'EOF_TARGETS'
device node|root|mknod target.png c 1 3
FIFO||mkfifo target.png
socket||python3 -c "import socket; socket.socket(socket.AF_UNIX).bind('target.png')"
folder||mkdir target.png
link to a file||echo keep >kept && ln -s kept target.png
link to a device node|root|mknod node c 1 3 && ln -s node target.png
link to a FIFO||mkfifo fifo && ln -s fifo target.png
link to nothing||ln -s missing target.png
link to itself||ln -s target.png target.png
EOF_TARGETS

# A link that another user planted in a sticky, world-writable folder, leading to root's file.
fresh
if $root && id nobody >/dev/null 2>&1; then
    chmod 1777 "$dir"
    echo "root's own" >"$work/owned"
    ln -s "$work/owned" "$dir/target.png" && chown -h nobody "$dir/target.png"
    run --export target.png
    [ "$status" -eq 1 ] && [ "$(cat "$work/owned")" = "root's own" ] && [ -L "$dir/target.png" ] \
        || fail "planted link: status $status, '$err', $(cat "$work/owned")"
else
    skip "a link planted by another user: needs root and the user nobody"
fi

# A folder with write and search permission but no read permission, as an ordinary user: the
# file there is replaced, and that is a success, though the folder cannot be opened to be flushed.
fresh
printf OLD >"$dir/keep.png" && chmod 666 "$dir/keep.png" && chmod 0333 "$dir"
as_user=()
if $root; then
    chmod 0711 "$work"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
if ! "${as_user[@]}" "$fieldmap" --version >/dev/null 2>&1; then
    # As under a build tree in /root, whose wrapper script for the emulator the user cannot read.
    skip "a folder without read permission: the user cannot run $fieldmap"
else
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
        "${as_user[@]}" "$fieldmap" --export keep.png 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
    [ "$status" -eq 0 ] && [ -z "$err" ] \
        && [[ "$(file -b "$dir/keep.png")" == "PNG image data, "* ]] \
        && [ "$(ls -A "$dir")" = keep.png ] \
        || fail "a folder without read permission: status $status, '$err', left $(ls -A "$dir")"
fi
chmod 0755 "$dir"

# A full disk: a small tmpfs, filled up.
if $root && mkdir "$work/small" && mount -t tmpfs -o size=64k tmpfs "$work/small"; then
    mounted=$work/small
    dir=$work/small
    run --export keep.png --size 50x50
    [ "$status" -eq 0 ] || fail "full disk: the first file was not written: $err"
    cp "$dir/keep.png" "$work/keep.png"
    # Full: the file there is kept, and nothing else is left.
    dd if=/dev/zero of="$dir/fill" bs=1k count=100 2>/dev/null
    for arguments in "--export keep.png --map threshold" "--export new.png" "--export new.bmp"; do
        # shellcheck disable=SC2086 # the arguments are split as written
        run $arguments
        [ "$status" -eq 1 ] && [[ "$err" == *": No space left on device" ]] \
            && [ "$(wc -l <"$work/err")" -eq 1 ] || fail "full disk, $arguments: status $status, '$err'"
        cmp -s "$dir/keep.png" "$work/keep.png" || fail "full disk, $arguments: keep.png changed"
        [ "$(ls -A "$dir")" = "$(printf 'fill\nkeep.png')" ] \
            || fail "full disk, $arguments: left $(ls -A "$dir")"
    done
    # Nearly full: 4 KiB free, less than the file needs.
    rm "$dir/fill"
    dd if=/dev/zero of="$dir/fill" bs=1k count=56 2>/dev/null
    for arguments in "--export big.png --size 200x200" "--export big.ppm --size 200x200"; do
        # shellcheck disable=SC2086 # the arguments are split as written
        run $arguments
        [ "$status" -eq 1 ] && [[ "$err" == *": No space left on device" ]] \
            || fail "nearly full disk, $arguments: status $status, '$err'"
        [ "$(ls -A "$dir")" = "$(printf 'fill\nkeep.png')" ] \
            || fail "nearly full disk, $arguments: left $(ls -A "$dir")"
    done
    umount "$work/small"
    mounted=
else
    skip "a full disk: needs root to mount a small tmpfs"
fi

# A file size limit below the file's size: an error like any other, not a death by SIGXFSZ.
fresh
rm -f "$work/result"
(ulimit -f 4 && run --export limited.png --size 400x400; echo "$status $err" >"$work/result")
read -r status err <"$work/result"
[ "$status" -eq 1 ] && [[ "$err" == *": File too large" ]] && [ -z "$(ls -A "$dir")" ] \
    || fail "file size limit: status $status, '$err', left $(ls -A "$dir")"

# Names are bytes: a name that is not UTF-8 is written as given, beside its UTF-8 look-alike,
# and messages show control characters and such bytes escaped, on one line.
fresh
run --export "$(printf 'caf\xe9.png')"
[ "$status" -eq 0 ] || fail "Latin-1 name: status $status, '$err'"
run --export "$(printf 'caf\xc3\xa9.png')" --map threshold
[ "$status" -eq 0 ] || fail "UTF-8 name: status $status, '$err'"
[ -f "$dir/$(printf 'caf\xe9.png')" ] && [ -f "$dir/$(printf 'caf\xc3\xa9.png')" ] \
    && ! cmp -s "$dir/$(printf 'caf\xe9.png')" "$dir/$(printf 'caf\xc3\xa9.png')" \
    || fail "two names, two files: $(find "$dir" -mindepth 1 -printf "%P\n" | od -c | head -3)"
run --export "$(printf 'a\nb\xe9\033.gif')"
[ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [[ "$err" == *'a\x0ab\xe9\x1b.gif'* ]] \
    || fail "a name with a newline: status $status, '$err'"
mkdir "$dir/folder.png"
run --export "$(printf 'folder.png')"
run --export "$(printf 'x\ty/m.png')"
[ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [[ "$err" == *'x\x09y/m.png'* ]] \
    || fail "a missing folder with a tab: status $status, '$err'"

# A name of 255 bytes, the longest a folder entry takes, is replaced like any other.
fresh
long=$(printf 'n%.0s' $(seq 251)).png
run --export "$long"
cp "$dir/$long" "$work/long-before"
run --export "$long" --map threshold
[ "$status" -eq 0 ] && ! cmp -s "$dir/$long" "$work/long-before" \
    && [ "$(find "$dir" -mindepth 1 | wc -l)" -eq 1 ] || fail "a 255-byte name: status $status, '$err'"

# Signals at several moments of a large export: the former file or the whole new one is there,
# and no other file. Every signal that ends the process by default and can be caught (no core is
# dumped here), and SIGKILL too where the file system has unnamed files (O_TMPFILE). Run again
# without /proc, where nothing may count on it.
caught="INT TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU PIPE"
unnamed=
python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600))' \
    "$work" 2>/dev/null && unnamed=KILL
[ -n "$unnamed" ] || skip "SIGKILL during an export: the file system has no unnamed files"
signals() {
    local wrap=("$@")
    for signal in $caught $unnamed; do
        for delay in 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4; do
            fresh
            echo former >"$dir/map.ppm"
            (ulimit -c 0 && cd "$dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY "${wrap[@]}" \
                "$fieldmap" --export map.ppm --size 4000x3000 2>/dev/null) &
            pid=$!
            sleep "$delay"
            kill -s "$signal" "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            local entries size
            entries=$(ls -A "$dir")
            size=$(stat -c %s "$dir/map.ppm")
            [ "$entries" = map.ppm ] && { [ "$size" -eq 7 ] || [ "$size" -eq 36000017 ]; } \
                || fail "SIG$signal after ${delay}s ${wrap[*]}: left '$entries', map.ppm $size bytes"
        done
    done
}
signals
if $root && command -v unshare >/dev/null; then
    signals unshare --mount sh -c 'umount -l /proc && exec "$@"' sh
else
    skip "signals without /proc: needs root"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
