#!/usr/bin/env bash
# Fails when a file includes across a layer it must not know:
#   engine/    only engine/, the C++ standard library and nlohmann-json
#   app/       no platform and no SDL (only app/, engine/ and the standard library)
#   app/core/  no screen frame and no screen folder
#   platform/  only platform/ and engine/ (and the system's and libraries' headers)
#   platform/audio/  the mixer and decoders: no SDL header
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2
status=0
report() {
  echo "$1: $2"
  status=1
}
check() {  # folder, allowed quoted prefixes (regex), "libraries" when <...> may name any header
  local folder=$1 allowed=$2 angled=${3:-standard}
  while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    inc=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*//' <<<"$rest")
    case "$inc" in
      \"*)
        name=${inc#\"}
        name=${name%%\"*}
        [[ "$name" =~ $allowed ]] || report "$file" "includes \"$name\""
        ;;
      \<*)
        name=${inc#<}
        name=${name%%>*}
        if [ "$angled" = libraries ]; then
          # A library's header, but not one of the project's own by the other spelling.
          [[ "$name" =~ ^(app|engine|platform|main|tests|bench)/ && ! "$name" =~ $allowed ]] &&
            report "$file" "includes <$name>"
        else
          # Standard C++ headers have no extension and no folder; nlohmann-json is header-only
          # plain C++ and builds wherever the standard library does.
          [[ "$name" =~ ^[a-z_]+$ || "$name" == nlohmann/json.hpp ]] ||
            report "$file" "includes <$name>"
        fi
        ;;
    esac
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$folder" |
           sed -E 's/^([^:]+):/\1:/')
}
check engine '^engine/'
check app '^(app|engine)/'
check app/core '^(app/core|engine)/'
[ -d platform ] && check platform '^(platform|engine)/' libraries
if [ -d platform/audio ]; then
  while IFS= read -r hit; do
    report "${hit%%:*}" "includes SDL"
  done < <(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' --include='*.h' \
           --include='*.cpp' platform/audio)
fi
[ $status -eq 0 ] && echo "layers kept"
exit $status
