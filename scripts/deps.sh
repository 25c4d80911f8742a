#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing: `deps.sh run` those that building and running
# the program need, `deps.sh test` those and what the tests need as well, `deps.sh page` those
# that building the web page alone needs. What the Debian package builds with, depends on and
# recommends is read from debian/control, so that it is written once.
# Runs apt-get as root, through sudo when started as another user.
set -euo pipefail

# The relations of debian/control's field $1, one a line, as written there (versions, build
# profiles), without substitution variables.
control="$(dirname "$0")/../debian/control"
relations() {
    awk -v field="$1" '/^[^ ]/ { on = index($0, field ":") == 1; sub(/^[^:]*:/, "") } on' \
        "$control" | tr , '\n' | sed -E 's/^[[:space:]]+//; s/[[:space:]]+$//' \
        | grep -v -e '^$' -e '^\$'
}
# The package names of relations.
names() { sed -E 's/[[:space:]]*[(<].*//; s/^debhelper-compat$/debhelper/'; }

# The compiler, and the build tools, Qt and the SVG plugin (which reads the window icon) as
# debian/control names them: what it builds with in every profile but debhelper, which only
# the package's build uses, and what the program depends on.
mapfile -t packages < <(echo g++
    relations Build-Depends | grep -v -e '<' -e '^debhelper-compat ' | names
    relations Depends | names)
case "${1:-}" in
run) ;;
page) packages=(cmake ninja-build emscripten) ;;
test)
    # The rest of the package's build dependencies (debhelper, the unit tests' GoogleTest) and
    # what the program recommends (Qt's Wayland plugin), then what the other tests need.
    mapfile -t -O ${#packages[@]} packages < <(
        relations Build-Depends | grep -e '<' -e '^debhelper-compat ' | names
        relations Recommends | names)
    packages+=(
        build-essential git libbenchmark-dev clang-format shellcheck pyflakes3
        desktop-file-utils dpkg-dev
        file lintian appstream man-db autopkgtest diffoscope-minimal xauth
        mmdebstrap zstd uidmap
        libx11-dev libxtst-dev libxdamage-dev xvfb xdotool x11-utils x11-xkb-utils imagemagick
        python3 sway wayvnc grim dbus at-spi2-core python3-pyatspi
        orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng openbox procps
        emscripten nodejs chromium firefox-esr webkit2gtk-driver
    )
    # npm, unless the machine's Node.js brings its own.
    command -v npm >/dev/null || packages+=(npm)
    # On x86-64 the program is also cross-built for 64-bit Arm against Debian's arm64 libraries
    # and tested under emulation; an arm64 machine runs the tests natively and needs none of it.
    if [ "$(dpkg --print-architecture)" = amd64 ]; then
        packages+=(
            g++-aarch64-linux-gnu crossbuild-essential-arm64 qemu-user
            qt6-base-dev:arm64 libqt6svg6:arm64 qt6-wayland:arm64
            libgtest-dev:arm64 libbenchmark-dev:arm64 libx11-dev:arm64
        )
    fi
    # On x86-64 the Windows program and the parts without a toolkit are also cross-built for
    # 64-bit Windows and tested under Wine; the icon is drawn from its SVG, the zip and the
    # installer packed.
    if [ "$(dpkg --print-architecture)" = amd64 ]; then
        packages+=(g++-mingw-w64-x86-64-posix wine wine64 librsvg2-bin zip nsis)
    fi
    ;;
*)
    echo "usage: deps.sh run|test|page" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    if [[ "${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "${sudo[@]}" dpkg --add-architecture arm64
    fi
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser driver of the page's tests (puppeteer-core), from the npm registry at the versions
# of its lock file, unless they are installed already.
if [ "$1" = test ]; then
    e2e="$(dirname "$0")/../app/e2e"
    if [ ! -f "$e2e/node_modules/.package-lock.json" ] \
        || [ "$e2e/package-lock.json" -nt "$e2e/node_modules/.package-lock.json" ]; then
        npm ci --prefix "$e2e" --no-audit --no-fund
    fi
fi
