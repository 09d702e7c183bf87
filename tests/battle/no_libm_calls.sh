#!/usr/bin/env bash
# no_libm_calls.sh LIBRARY... -- the libraries of the lockstep battle call no
# transcendental function of the C library: machines with other C libraries
# would round differently and split a network game. The battle's own are
# hgm:: (platform/mathf.h). Names each object file and the function it calls.
set -euo pipefail
pattern='^(sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|exp10|expm1|log|log2|log10|log1p|logb|pow|cbrt|hypot|erf|erfc|tgamma|lgamma)[fl]?$|^__[a-z0-9]+_finite$'
status=0
for lib in "$@"; do
    [[ -f "$lib" ]] || { echo "no_libm_calls: no $lib" >&2; exit 2; }
    # "archive:object: U name" for every name the objects leave undefined.
    calls=$(nm -A -u "$lib" | awk '{ print $1, $NF }' | awk -v p="$pattern" '$2 ~ p' | sort -u)
    if [[ -n "$calls" ]]; then
        echo "$calls"
        status=1
    fi
done
exit $status
