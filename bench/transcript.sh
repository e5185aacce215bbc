#!/usr/bin/env bash
# Builds the transcript benchmark (Release) and runs it offscreen, printing a
# table of its figures.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

main() {
    bench_build kestrova_bench_transcript
    bench_run kestrova_bench_transcript
}

main "$@"
