#!/usr/bin/env bash
# Every text the sources mark for translation is in each .ts file, translated:
# lupdate on a copy finds no new text, and lrelease reports none unfinished.
#   translations_complete.sh LUPDATE LRELEASE SOURCE_DIR
set -euo pipefail
lupdate=$1
lrelease=$2
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$source_dir"/res/translations/*.ts; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    report=$("$lupdate" -I "$source_dir" -locations none -no-obsolete \
        "$source_dir"/ui/*.cpp "$source_dir"/ui/*.h "$source_dir"/app/*.cpp "$source_dir"/app/*.h \
        -ts "$copy" 2>&1)
    echo "$report"
    if ! grep -q "(0 new and" <<<"$report"; then
        echo "$(basename "$ts"): the sources have texts that are not in it" >&2
        status=1
    fi
    release=$("$lrelease" "$copy" -qm "$work/out.qm" 2>&1)
    echo "$release"
    if ! grep -q " 0 unfinished)" <<<"$release"; then
        echo "$(basename "$ts"): some texts are not translated" >&2
        status=1
    fi
done
exit $status
