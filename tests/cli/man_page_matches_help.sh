#!/usr/bin/env bash
# The manual page says what --help says: the same options, a section for each
# of its sections, and the program's main features by name.
#   man_page_matches_help.sh PROGRAM MANUAL_PAGE_SOURCE WORD...
# Each WORD (case ignored) must appear in the manual page.
set -euo pipefail
program=$1
page=$2
shift 2
status=0

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)

# An option as written, without spaces, quotes, font changes or braces:
# "--time=modified|created" from ".BR \-\-time= { modified | created }".
normalise() {
    sed -e 's/^\.[A-Z]* //' -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/[ "{}]//g'
}

help_options=$(sed -n '/^Options:$/,/^$/p' <<<"$help" | grep -E '^  -' |
    sed -E 's/^  //; s/  .*//' | normalise | sort)
page_options=$(awk '/^\.SH /{inside = ($0 == ".SH OPTIONS")} inside && heading {print; heading = 0}
                    inside && /^\.TP/ {heading = 1}' "$page" | normalise | sort)
if ! diff -u <(echo "$help_options") <(echo "$page_options"); then
    echo "$(basename "$page"): its options (+) are not those of --help (-)" >&2
    status=1
fi

while IFS= read -r section; do
    heading=".SH ${section^^}"
    if ! grep -qxF "$heading" "$page"; then
        echo "$(basename "$page"): no section \"$heading\" for \"$section:\" of --help" >&2
        status=1
    fi
done < <(grep -E '^[A-Z][A-Za-z ]*:$' <<<"$help" | grep -vxE 'Usage:|Options:' | sed 's/:$//')

text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")
for word in "$@"; do
    if ! grep -qiF -- "$word" <<<"$text"; then
        echo "$(basename "$page"): never mentions \"$word\"" >&2
        status=1
    fi
done
exit $status
