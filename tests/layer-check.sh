#!/bin/bash
# Checks the includes that the libraries' links cannot: net/ links Qt Core
# and Network alone, but Qt's other modules lie in the same include folder;
# and chat/ and ui/ link the network code's library yet must not see a
# socket (Qt's network module or the system's socket headers), nor chat/
# the connections at all.
# Every source and header of a folder is compiled for its include tree alone,
# and every header it reaches, directly or through others, is checked; the
# files are compiled side by side, one for each processor.
# Usage: layer-check.sh COMPILER SOURCE_DIR INCLUDE_DIRS (a :-separated list)
# [FILE]: with FILE (relative to SOURCE_DIR), that file alone.
set -uo pipefail

compiler=$1
source_dir=$2
IFS=':' read -r -a include_dirs <<<"$3"

# Definitions that the build gives single files.
flags=(-std=c++20 -x c++ -fsyntax-only -H -w -DKESTROVA_DATA_DIR='""')
for dir in "${include_dirs[@]}"; do [[ -n $dir ]] && flags+=("-I$dir"); done

sockets='/sys/socket\.h$|/netinet/|/arpa/|/netdb\.h$|/ifaddrs\.h$|/net/if\.h$|/QtNetwork/'
declare -A forbidden=(
    [net]='/QtGui/|/QtWidgets/|/QtDBus/|/(chat|ui|app)/[A-Za-z]+\.h$'
    [chat]="$sockets|/(net|ui|app)/[A-Za-z]+\\.h$"
    [ui]="$sockets|/app/[A-Za-z]+\\.h$"
)

# Prints "file: a -> b -> forbidden" for every forbidden header in the tree
# that the compiler prints on stderr for -H ('.' per level, then the path).
check_tree() {
    awk -v file="$1" -v forbidden="$2" '
        /^\.+ / {
            depth = index($0, " ") - 1
            chain[depth] = $2
            if ($2 ~ forbidden) {
                line = file ":"
                for (i = 1; i <= depth; i++) line = line " " (i > 1 ? "-> " : "") chain[i]
                print line
                found = 1
            }
        }
        END { exit found }'
}

# check_file FILE: prints what is wrong with one file; fails when anything is.
check_file() {
    local file=$1 tree
    if ! tree=$("$compiler" "${flags[@]}" "$file" 2>&1 >/dev/null); then
        echo "$file does not compile on its own includes:"
        grep -E 'error:' <<<"$tree" | head -3
        return 1
    fi
    check_tree "$file" "${forbidden[${file%%/*}]}" <<<"$tree"
}

self=$(realpath "${BASH_SOURCE[0]}")
cd "$source_dir" || exit 2
if (($# > 3)); then
    check_file "$4"
    exit
fi
status=0
for folder in net chat ui; do
    for file in "$folder"/*.cpp "$folder"/*.h; do
        [[ -e $file ]] && echo "$file"
    done
done | xargs -P "$(nproc)" -n 1 bash "$self" "$compiler" "$source_dir" "$3" || status=1
[[ $status == 0 ]] && echo "Every folder includes only what its layer may see."
exit $status
