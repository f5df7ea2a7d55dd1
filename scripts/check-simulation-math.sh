#!/bin/sh
# Usage: check-simulation-math.sh FILE...
# The build runs this on every source of the simulation (driftmoor_simulation_math_check in
# cmake/Driftmoor.cmake). It lists each call of a C library transcendental function (sin, cosf,
# std::atan2, ::acos, ...) outside a comment and exits with status 1 when there is one: their last
# bits differ between library versions and processors, so the simulation calls
# framework/PortableMath instead. Functions whose results are exact (sqrt, fabs, floor, ceil,
# trunc, fmod, ...) are allowed.
names='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|sincos'
names="$names|exp|exp2|expm1|log|log2|log10|log1p|logb|pow|cbrt|hypot|erf|erfc|tgamma|lgamma"
# A name called on its own or through std:: or ::, not a member and not another namespace's.
pattern="(^|[^A-Za-z0-9_:.>])((std)?::)?($names)[fl]?[[:space:]]*\("
status=0
for file in "$@"; do
    found=$(sed -e 's://.*$::' "$file" | grep -nE "$pattern")
    if [ -n "$found" ]; then
        echo "$found" | sed -e "s|^|$file:|" -e 's|$|  <- use PortableMath|' >&2
        status=1
    fi
done
if [ $status -ne 0 ]; then
    echo "Error: the simulation calls C library float functions whose results differ between machines" >&2
fi
exit $status
