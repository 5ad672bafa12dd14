#!/usr/bin/env bash
# Checks a udev rules file: with `udevadm verify` where udev has it (253 and
# later), else by the rules syntax: every rule a comma-separated list of
# KEY[{name}] OPERATOR "value" (a line ending in a backslash goes on), known
# keys only, matches with == or !=, assignments with = += -= :=, and each rule
# assigning something.
set -uo pipefail
file=$1

if udevadm verify --help >/dev/null 2>&1; then
  exec udevadm verify --no-style "$file"
fi

match_keys=" ACTION DEVPATH KERNEL KERNELS SUBSYSTEM SUBSYSTEMS DRIVER DRIVERS ATTR ATTRS SYSCTL ENV CONST TAG TAGS TEST PROGRAM RESULT NAME SYMLINK "
assign_keys=" PROGRAM NAME SYMLINK OWNER GROUP MODE SECLABEL ATTR SYSCTL ENV TAG RUN LABEL GOTO IMPORT OPTIONS "
named_keys=" ATTR ATTRS SYSCTL ENV CONST SECLABEL "
token='^[[:space:]]*([A-Z_]+)(\{[^}]+\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"([^"\\]|\\.)*"[[:space:]]*(,(.*))?$'

status=0
number=0
complain() {
  echo "$file:$number: $1" >&2
  status=1
}

while IFS= read -r line || [ -n "$line" ]; do
  number=$((number + 1))
  [[ "$line" =~ ^[[:space:]]*(#.*)?$ ]] && continue
  while [[ "$line" == *\\ ]] && IFS= read -r next; do
    number=$((number + 1))
    line="${line%\\}$next"
  done
  rest=$line
  assigns=0
  while [ -n "$rest" ]; do
    if ! [[ "$rest" =~ $token ]]; then
      complain "not KEY OPERATOR \"value\": $rest"
      break
    fi
    key=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]} op=${BASH_REMATCH[3]}
    rest=${BASH_REMATCH[6]}
    [ -n "${BASH_REMATCH[5]}" ] && [[ "$rest" =~ ^[[:space:]]*$ ]] && complain "trailing comma"
    [[ "$named_keys" == *" $key "* && -z "$name" ]] && complain "$key needs {name}"
    case "$op" in
      == | !=) [[ "$match_keys" == *" $key "* ]] || complain "$key cannot be matched" ;;
      *)
        [[ "$assign_keys" == *" $key "* ]] || complain "$key cannot be assigned"
        assigns=$((assigns + 1))
        ;;
    esac
  done
  [ "$assigns" -gt 0 ] || complain "rule assigns nothing"
done <"$file"
exit $status
