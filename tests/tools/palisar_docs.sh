#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The palisar tool's manual page and bash completion: the page formats without a
# warning and its synopsis names every command and option of the tool's help, and the
# completion offers what the tool's help says, as a person at the shell would press TAB.
# Usage: palisar_docs.sh PALISAR SOURCE_DIR
set -uo pipefail
palisar=$1
dir=$2/tools/palisar
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

warnings=$(groff -man -ww -z -Tutf8 "$dir/palisar.1" 2>&1)
[ -z "$warnings" ] || fail "palisar.1 formats with warnings: $warnings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/trace.log" "$work/tls.pem"

# shellcheck source=/dev/null
source "$dir/palisar.bash-completion"
# complete EXPECTED WORDS...: the candidates for the last word, in order.
complete_case() {
  local expected=$1
  shift
  COMP_WORDS=("$palisar" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _palisar
  local got="${COMPREPLY[*]}"
  if [ "$got" = "$expected" ]; then
    echo "ok   palisar $* -> $got"
  else
    fail "palisar $*<TAB>: got '$got', expected '$expected'"
  fi
}
complete_case "catalogue connect certs crl" c
complete_case "fetch list" crl ""
complete_case "personal other intermediate trusted" crl fetch ""
complete_case "list show import export remove" certs ""
complete_case "personal other intermediate trusted" certs list ""
complete_case "trusted" certs show t
complete_case "base64 pkcs7 pkcs12" certs export trusted 0 out.pem --format ""
complete_case "personal" certs import x.p12 --category p
complete_case "other" certs export o
complete_case "--trace --tls --timeout" connect localhost 23 --t
complete_case "117 123 132 210" connect localhost 23 --tls ""
complete_case "$work/tls.pem $work/trace.log" connect localhost 23 --trace "$work/t"
complete_case "--notify" connect --trace "$work/trace.log" localhost --n
complete_case "localhost" connect localhost
complete_case "--help --us --offscreen" admin --
complete_case "--help --version" --
complete_case "" catalogue ""

# The manual page's synopsis names every command and every option the tool's help lists
# (a new option needs its line in tools/palisar/palisar.1: SYNOPSIS and COMMANDS).
synopsis=$(groff -man -Tascii -rLL=1000n -P-cbou "$dir/palisar.1" 2>/dev/null |
           sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' | sed 's/^ *//')
check_synopsis() {
  local help line names option usage sub
  help=$("$palisar" "$@" --help 2>/dev/null)
  local -a subcommands
  mapfile -t subcommands < <(_palisar_section "$help" "Subcommands:" | cut -d' ' -f1)
  if [ "${#subcommands[@]}" -gt 0 ]; then
    for sub in "${subcommands[@]}"; do check_synopsis "$@" "$sub"; done
    return
  fi
  if [ $# -eq 0 ]; then
    usage=$(grep -E "^palisar( \[|$)" <<<"$synopsis" | head -1)
  else
    usage=$(grep -E "^palisar $*( |$)" <<<"$synopsis" | head -1)
  fi
  if [ -z "$usage" ]; then
    fail "palisar.1: the synopsis lacks 'palisar $*'"
    return
  fi
  while IFS= read -r line; do
    names=${line%% *}
    for option in ${names//,/ }; do
      [[ $option == -h || $option == --help ]] && continue
      [[ " $usage " == *[[\ \|]"$option"[]\ \|]* ]] || fail "palisar.1: the synopsis of 'palisar $*' lacks $option"
    done
  done < <(_palisar_section "$help" "Options:")
}
check_synopsis

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
