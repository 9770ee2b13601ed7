#!/bin/bash
# Each block a docs page quotes from a file of the repository stands there as
# it is: the fenced block after a line "<!-- quoted from PATH -->" must be a
# run of whole, consecutive lines of PATH (relative to the checkout); after
# "<!-- quoted whole from PATH -->" it must be all of PATH.
#   check_quotes.sh PAGE
set -euo pipefail
page=$(realpath "$1")
checkout=$(dirname "$page")
[[ $(basename "$checkout") == docs ]] && checkout=$(dirname "$checkout")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Quote N's text in N.quote, the file it names in N.path.
count=$(awk -v dir="$work" '
  match($0, /^<!-- quoted (whole )?from [^ ]+ -->$/) {
    whole = $0 ~ /^<!-- quoted whole/; path = substr($0, whole ? 24 : 18); sub(/ -->$/, "", path); next }
  path != "" && !fence && /^```/ { fence = 1; file = dir "/" ++n ".quote"; printf "" > file
    print path > (dir "/" n ".path"); close(dir "/" n ".path")
    if (whole) { printf "" > (dir "/" n ".whole"); close(dir "/" n ".whole") }
    next }
  fence && /^```$/ { fence = 0; path = ""; close(file); next }
  fence { print > file }
  END { print n + 0 }' "$page")
(( count > 0 )) || { echo "check_quotes.sh: $(basename "$page") quotes no file" >&2; exit 1; }

failed=0
for n in $(seq "$count"); do
  path=$(cat "$work/$n.path")
  source=$checkout/$path
  if [[ ! -f $source ]]; then
    echo "check_quotes.sh: quote $n names $path, which is not there"; failed=1; continue
  fi
  if [[ -f $work/$n.whole ]]; then
    cmp -s "$work/$n.quote" "$source" || { echo "check_quotes.sh: quote $n is not all of $path"; failed=1; }
    continue
  fi
  # A run of consecutive lines: the quote's lines, each matched in turn from some line of the file on.
  if ! awk 'NR == FNR { q[++nq] = $0; next } { f[++nf] = $0 }
      END { if (nq == 0) exit 1; for (s = 1; s + nq - 1 <= nf; ++s) { for (i = 1; i <= nq && f[s + i - 1] == q[i]; ++i); if (i > nq) exit 0 } exit 1 }' \
      "$work/$n.quote" "$source"; then
    echo "check_quotes.sh: quote $n is not as it stands in $path:"; cat "$work/$n.quote"; failed=1
  fi
done
[[ $failed == 0 ]] && echo "check_quotes.sh: each of the $count quotes of $(basename "$page") stands in its file"
exit "$failed"
