#!/bin/bash
# Fails when the program's own code reaches the toolkit, the system's socket
# headers or the layer's backend, directly or through any header it includes.
# Every source and header of the program folders is compiled for its include
# tree alone, with the include directories and definitions the program
# builds with.
# Usage: layer-check.sh COMPILER SOURCE_DIR INCLUDE_DIRS DEFINITIONS
# (the last two :-separated lists).
set -uo pipefail

compiler=$1
source_dir=$2
IFS=':' read -r -a include_dirs <<<"$3"
IFS=':' read -r -a definitions <<<"$4"

flags=(-std=c++20 -x c++ -fsyntax-only -H -w)
for dir in "${include_dirs[@]}"; do [[ -n $dir ]] && flags+=("-I$dir"); done
for definition in "${definitions[@]}"; do [[ -n $definition ]] && flags+=("-D$definition"); done

# Headers that only platform/ may include.
forbidden='/qt6/|/Qt[A-Za-z]+/|/sys/socket\.h$|/netinet/|/arpa/|/netdb\.h$|/sys/un\.h$|/ifaddrs\.h$|/net/if\.h$|/poll\.h$|/platform/backend/'

# Prints "file: a -> b -> forbidden" for every forbidden header in the tree
# that the compiler prints on stderr for -H ('.' per level, then the path).
check_tree() {
    local file=$1
    awk -v file="$file" -v forbidden="$forbidden" '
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

status=0
cd "$source_dir" || exit 2
for file in app/*.cpp app/*.h net/*.cpp net/*.h chat/*.cpp chat/*.h ui/*.cpp ui/*.h \
    res/*.cpp res/*.h; do
    [[ -e $file ]] || continue
    if ! tree=$("$compiler" "${flags[@]}" "$file" 2>&1 >/dev/null); then
        echo "$file does not compile on its own includes:"
        grep -E 'error' <<<"$tree" | head -3
        status=1
        continue
    fi
    check_tree "$file" <<<"$tree" || status=1
done
[[ $status == 0 ]] && echo "The program folders include only the platform layer's face."
exit $status
