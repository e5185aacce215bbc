#!/usr/bin/env bash
# Builds the network benchmarks (Release) and runs them one after the other,
# printing one table of Kestrova's figures beside their physical references.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"
BENCHMARKS=(scan discovery latency idle contacts)

main() {
    local benchmark
    bench_build "${BENCHMARKS[@]/#/kestrova_bench_}"
    bench_table_header
    for benchmark in "${BENCHMARKS[@]}"; do bench_run "kestrova_bench_$benchmark"; done
}

main "$@"
