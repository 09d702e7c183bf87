#!/usr/bin/env bash
# no_libm_calls.sh [--except REGEX] LIBRARY... -- the libraries the lockstep
# battle computes with call no transcendental function of the C library:
# machines with other C libraries would round differently and split a
# network game. The battle's own are hgm:: (platform/mathf.h).
#
# "--except REGEX" applies to the library that follows it: calls from the
# functions whose names (demangled) match it are let be, for the parts of a
# library that only draw or sound and never run in the battle. Names each
# object file, the function and the function it calls.
set -euo pipefail
pattern='^(sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|exp10|expm1|log|log2|log10|log1p|logb|pow|cbrt|hypot|erf|erfc|tgamma|lgamma)[fl]?$|^__[a-z0-9]+_finite$'
status=0
except=""
for arg in "$@"; do
    if [[ "$arg" == --except ]]; then except="-"; continue; fi
    if [[ "$except" == "-" ]]; then except="$arg"; continue; fi
    lib=$arg
    [[ -f "$lib" ]] || { echo "no_libm_calls: no $lib" >&2; exit 2; }
    # The objects that name such a function at all ("archive:object: U name").
    named=$(nm -A -u "$lib" | awk '{ print $1, $NF }' | awk -v p="$pattern" '$2 ~ p' | sort -u)
    if [[ -n "$named" ]]; then
        # Each call (a relocation against the name) under the function it is in.
        calls=$(objdump -dr -C --no-show-raw-insn "$lib" | awk -v p="$pattern" '
            /^In archive/ { next }
            /^[^ \t].*:[ \t]+file format/ { object = $1; sub(/:$/, "", object); next }
            /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn); next }
            /R_X86_64_|R_AARCH64_/ {
                target = $NF; sub(/[-+]0x[0-9a-f]+$/, "", target); sub(/@.*$/, "", target)
                if (target ~ p) print object "\t" fn "\t" target
            }' | sort -u)
        # A name no code calls (a pointer to it in a table, say) is found too.
        while read -r object name; do
            object=${object%:}
            object=${object##*:}
            grep -q "^${object}"$'\t'".*"$'\t'"${name}\$" <<<"$calls" || calls+=$'\n'"${object}"$'\t'"(not in code)"$'\t'"${name}"
        done <<<"$named"
        while IFS=$'\t' read -r object fn target; do
            [[ -z "$object" ]] && continue
            if [[ -n "$except" && "$fn" != "(not in code)" ]] && grep -Eq -- "$except" <<<"$fn"; then continue; fi
            echo "$lib:$object: $fn calls $target"
            status=1
        done <<<"$calls"
    fi
    except=""
done
exit $status
