#!/usr/bin/env bash
# `cmake --install` of the build that made the program lays out the tree of a
# desktop program: the program and its menu launcher, the desktop entry, the
# icon in every size, the AppStream metadata, the sounds, the manual pages,
# the copyright file and the changelog. Each file passes the tool that reads
# it: desktop-file-validate, appstreamcli, man. The Release build that
# run.sh and test.sh make installs as the README says too, its manual pages
# with it, and leaves the manifest of what it installed.
source "$(dirname "$0")/lib.bash"

APP_ID=io.github.kestrova.Kestrova
ICON_SIZES=(16 32 48 64 128 256)
FILES=(
    bin/kestrova
    bin/kestrova-start
    "share/applications/$APP_ID.desktop"
    "share/metainfo/$APP_ID.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$APP_ID.svg"
    share/kestrova/newClient.wav
    share/kestrova/lostClient.wav
    share/kestrova/newMsg.wav
    share/kestrova/default-settings.sh
    share/man/man1/kestrova.1.gz
    share/man/man1/kestrova-start.1.gz
    share/doc/kestrova/copyright
    share/doc/kestrova/changelog.Debian.gz
)
for size in "${ICON_SIZES[@]}"; do
    FILES+=("share/icons/hicolor/${size}x$size/apps/$APP_ID.png")
done

# Prints "WIDTHxHEIGHT" from a PNG file's header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

desktop_entry_value() {
    sed -n "s/^$1=//p" "$PREFIX/share/applications/$APP_ID.desktop"
}

check_files() {
    local file size
    for file in "${FILES[@]}"; do
        [[ -f "$PREFIX/$file" ]] || fail "$file is not installed"
    done
    for file in bin/kestrova bin/kestrova-start; do
        [[ -x "$PREFIX/$file" ]] || fail "$file is not executable"
    done
    for size in "${ICON_SIZES[@]}"; do
        file="share/icons/hicolor/${size}x$size/apps/$APP_ID.png"
        [[ "$(png_size "$PREFIX/$file")" == "${size}x$size" ]] ||
            fail "$file is $(png_size "$PREFIX/$file") pixels"
    done
    for file in "$PREFIX"/share/man/man1/*.gz "$PREFIX"/share/doc/kestrova/*.gz; do
        gzip -t "$file" || fail "$file is not gzip"
    done
    echo "ok: all ${#FILES[@]} files installed, the icons in their sizes"
}

check_desktop_entry() {
    local said exec icon
    said=$(desktop-file-validate "$PREFIX/share/applications/$APP_ID.desktop" 2>&1) ||
        fail "desktop-file-validate: $said"
    [[ -z "$said" ]] || fail "desktop-file-validate reports: $said"
    exec=$(desktop_entry_value Exec)
    [[ -x "$PREFIX/bin/${exec%% *}" ]] || fail "Exec=$exec names no installed program"
    icon=$(desktop_entry_value Icon)
    [[ "$icon" == "$APP_ID" ]] || fail "Icon=$icon, expected the icon installed as $APP_ID"
    echo "ok: the desktop entry is valid; it starts $exec from bin/ and shows $icon"
}

check_metainfo() {
    local said
    said=$(appstreamcli validate --no-net "$PREFIX/share/metainfo/$APP_ID.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate: $said"
    grep -Fq "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" \
        "$PREFIX/share/metainfo/$APP_ID.metainfo.xml" || fail "the metadata launches no $APP_ID.desktop"
    echo "ok: appstreamcli validates the metadata, which launches $APP_ID.desktop"
}

# The page renders without a warning and every value of the build is filled in.
check_manual_page() {
    local page="$PREFIX/share/man/man1/kestrova.1.gz"
    MANWIDTH=80 man --warnings -l "$page" >"$SCRATCH/page.txt" 2>"$SCRATCH/page.err" ||
        fail "man -l failed: $(cat "$SCRATCH/page.err")"
    [[ ! -s "$SCRATCH/page.err" ]] || fail "man -l warns: $(cat "$SCRATCH/page.err")"
    ! grep -n '@[A-Z_]*@' "$SCRATCH/page.txt" || fail "the manual page has unfilled values"
    for section in "THE SETTINGS FILE" "STARTED FROM THE MENU" "EXIT STATUS" "FILES" "NOTES"; do
        grep -q "^$section\$" "$SCRATCH/page.txt" || fail "the manual page lacks $section"
    done
    echo "ok: the manual page renders without warnings"
}

check_release_install() {
    local release
    [[ -n "${KESTROVA_RELEASE_BINARY:-}" ]] || return 0
    release=$(dirname "$KESTROVA_RELEASE_BINARY")
    cmake --install "$release" --prefix "$SCRATCH/release-prefix" >"$SCRATCH/release-install.log" 2>&1 ||
        fail "cmake --install of the Release build failed: $(tail -n 5 "$SCRATCH/release-install.log")"
    for file in "${FILES[@]}"; do
        [[ -f "$SCRATCH/release-prefix/$file" ]] || fail "the Release build's install lacks $file"
    done
    grep -qF "$SCRATCH/release-prefix/share/man/man1/kestrova.1.gz" "$release/install_manifest.txt" ||
        fail "the Release build's install left no manifest"
    echo "ok: the Release build installs all ${#FILES[@]} files and leaves their manifest"
}

install_kestrova
check_files
check_desktop_entry
check_metainfo
check_manual_page
check_release_install
