# shellcheck shell=bash
# The Release build that run.sh starts and test.sh measures: the program as
# users run it, with its manual pages and everything else `cmake --install`
# lays out, so that installing from it works as the README says. Sourced by
# run.sh and test.sh.

# build_release DIR: configures and builds the Release build in DIR.
build_release() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF -DKESTROVA_WERROR=ON
    cmake --build "$1" -j2
}
