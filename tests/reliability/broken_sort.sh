#!/bin/sh
# A sort that tears one file on purpose: the suite must notice (CTest expects
# the suite to fail against it), so a suite that cannot fail shows up.
for last; do :; done
folder=$last
mkdir -p "$folder/2019"
for file in "$folder"/*; do
    if [ -f "$file" ] && [ ! -L "$file" ] && [ -s "$file" ]; then
        head -c 1 "$file" > "$folder/2019/$(basename "$file")"
        rm -f "$file"
        break
    fi
done
exit 0
