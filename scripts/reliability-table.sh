#!/usr/bin/env bash
# Turns the rows that the reliability tests and the fuzzers wrote during the
# last ./test.sh into the table of docs/reliability.md.
#   scripts/reliability-table.sh <report-dir>         prints the table
#   scripts/reliability-table.sh <report-dir> --docs  puts it into docs/reliability.md
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BEGIN_MARK='<!-- reliability table: begin -->'
END_MARK='<!-- reliability table: end -->'

# Rows grouped by kind in this order, each group in the order of its files.
KINDS=("Load" "Fault" "Bad input" "Fuzzing")

rows_of_kind() {
    local report_dir=$1 kind=$2
    cat "$report_dir"/*.tsv | awk -F '\t' -v kind="$kind" '
        $1 == kind { gsub(/\|/, "\\|"); printf "| %s | %s | %s |\n", $1, $2, $3 }'
}

table() {
    local report_dir=$1 kind
    if ! compgen -G "$report_dir/*.tsv" >/dev/null; then
        echo "no report rows in $report_dir: run ./test.sh first" >&2
        return 1
    fi
    echo "From the run of \`./test.sh\` on $(date -u +%Y-%m-%d) at commit" \
        "$(git -C "$REPO_DIR" rev-parse --short HEAD)."
    echo
    echo "| Kind | What was tried | What was seen |"
    echo "|---|---|---|"
    for kind in "${KINDS[@]}"; do rows_of_kind "$report_dir" "$kind"; done
}

# Replaces what stands between the two marks in docs/reliability.md.
into_docs() {
    local table_file=$1 page="$REPO_DIR/docs/reliability.md"
    if ! grep -qF "$BEGIN_MARK" "$page" || ! grep -qF "$END_MARK" "$page"; then
        echo "docs/reliability.md lacks the reliability table marks" >&2
        return 1
    fi
    awk -v begin="$BEGIN_MARK" -v end="$END_MARK" -v table="$table_file" '
        $0 == begin { print; while ((getline line < table) > 0) print line; skipping = 1; next }
        $0 == end { skipping = 0 }
        !skipping { print }' "$page" >"$page.new"
    mv "$page.new" "$page"
}

main() {
    local report_dir=${1:?usage: $0 <report-dir> [--docs]}
    if [[ ${2:-} == --docs ]]; then
        local table_file
        table_file=$(mktemp)
        table "$report_dir" >"$table_file" || { rm -f "$table_file"; return 1; }
        into_docs "$table_file"
        rm -f "$table_file"
    else
        table "$report_dir"
    fi
}

main "$@"
