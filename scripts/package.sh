#!/usr/bin/env bash
# Makes the Debian package of Kestrova, build/package/kestrova_<version>_<arch>.deb,
# with CPack from a Release build of its own in build/package, installed
# under /usr, and checks it with lintian, which must report no error.
# Installs missing Debian packages first (as root).
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REPO_DIR/scripts/deps.sh"

BUILD_DIR=build/package
# What packaging adds to the build: dpkg-shlibdeps (dpkg-dev) and file, with
# which CPack finds the program's library dependencies, and lintian.
PACKAGING_PACKAGES=(dpkg-dev file lintian)

# Built with Debian's compiler and linker flags, all hardening included.
build_release() {
    local -x DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF -DKESTROVA_WERROR=ON \
        -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
    cmake --build "$BUILD_DIR" -j2
}

make_package() {
    rm -f "$BUILD_DIR"/kestrova_*.deb
    (cd "$BUILD_DIR" && cpack -G DEB)
}

check_package() {
    local package
    package=$(echo "$BUILD_DIR"/kestrova_*.deb)
    lintian --fail-on error "$package"
    echo "The package: $REPO_DIR/$package"
}

main() {
    cd "$REPO_DIR"
    ensure_packages "${KESTROVA_BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
    build_release
    make_package
    check_package
}

main "$@"
