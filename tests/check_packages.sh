#!/usr/bin/env bash
# Makes the packages of a build folder, and checks them.
#   check_packages.sh make BUILD CPACK   cpack makes them afresh into BUILD/packages
#   check_packages.sh check BUILD
# The check: lintian finds no error in either .deb, the desktop entry validates, the game's
# dependencies came from its shared libraries, the developers' package holds the headers, the
# library, the CMake package, the pkg-config file and the API reference and a program builds
# against it unpacked, and the .tar.gz holds both; it prints each package's size.
set -euo pipefail
usage="usage: check_packages.sh make BUILD CPACK | check BUILD"
action=${1:?$usage}
build=${2:?$usage}
packages=$build/packages
if [[ "$action" == make ]]; then
    rm -rf "$packages"
    cd "$build"
    exec "${3:?$usage}" --config CPackConfig.cmake
fi
[[ "$action" == check ]] || { echo "$usage" >&2; exit 2; }
failed=0
fail() {
    echo "packages: $*" >&2
    failed=1
}

shopt -s nullglob
game=("$packages"/ztgame_*.deb)
dev=("$packages"/libzt-dev_*.deb)
archive=("$packages"/zt-*.tar.gz)
[[ ${#game[@]} -eq 1 && ${#dev[@]} -eq 1 && ${#archive[@]} -eq 1 ]] ||
    { echo "packages: expected one game .deb, one developers' .deb and one .tar.gz in $packages" >&2; exit 1; }

# Errors fail; warnings and notes are printed for the reader.
lintian --fail-on error --tag-display-limit 0 "${game[0]}" "${dev[0]}" 2>&1 |
    grep -v '^running with root privileges' || fail "lintian found errors"

depends=$(dpkg-deb -f "${game[0]}" Depends)
for library in libfltk1.3 libopenal1 libalut0 libvorbisfile3 libpng16-16 libfreetype6; do
    [[ "$depends" == *"$library"* ]] || fail "the game does not depend on $library: $depends"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "${game[0]}" "$work/game"
desktop-file-validate "$work/game/usr/share/applications/ztgame.desktop" || fail "the desktop entry is not valid"
for file in usr/games/ztgame usr/lib/games/ztgame/ztgame usr/share/games/ztgame/BGM/stage_01.ogg \
    usr/share/icons/hicolor/64x64/apps/ztgame.png usr/share/man/man6/ztgame.6.gz \
    usr/share/doc/ztgame/copyright; do
    [[ -e "$work/game/$file" ]] || fail "the game's package lacks $file"
done

dpkg-deb -c "${dev[0]}" >"$work/dev.txt"
for file in ./usr/include/zt/app/GameWindow.h ./usr/lib/libzt.a ./usr/lib/cmake/zt/ztConfig.cmake \
    ./usr/lib/pkgconfig/zt.pc ./usr/share/doc/libzt-dev/html/index.html ./usr/share/doc/libzt-dev/copyright; do
    grep -q " $file\$" "$work/dev.txt" || fail "the developers' package lacks ${file#./}"
done

# A program outside the tree builds and runs against the developers' package alone, unpacked.
dpkg-deb -x "${dev[0]}" "$work/dev"
consumer=$(cd "$(dirname "${BASH_SOURCE[0]}")/../examples/consumer" && pwd)
if cmake -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/dev/usr" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/consumer.log" 2>&1 &&
    cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1; then
    output=$("$work/consumer/zt_consumer" 2>&1) || true
    [[ "$output" == *"Installed Package Works."* ]] || fail "the consumer built on the package printed: $output"
else
    cat "$work/consumer.log" >&2
    fail "a program did not build against the developers' package"
fi

tar -tzf "${archive[0]}" >"$work/archive.txt"
for file in games/ztgame include/zt/base/ErrorService.h share/games/ztgame/grp/hit.png; do
    grep -q "/$file\$" "$work/archive.txt" || fail "the .tar.gz lacks $file"
done

if ((failed == 0)); then
    for package in "${game[0]}" "${dev[0]}" "${archive[0]}"; do
        echo "packages: $(basename "$package") $(du -k "$package" | cut -f1) KiB"
    done
fi
exit $failed
