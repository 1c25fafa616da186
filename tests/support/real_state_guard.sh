#!/usr/bin/env bash
# Keeps the test suite off the state folder of whoever runs it.
#   real_state_guard.sh record FILE   notes every entry of that person's own
#                                     Norvane state folders (log and journals)
#   real_state_guard.sh check FILE    fails, naming what changed, when they no
#                                     longer match what was noted
# CTest runs the first before every test and the second after all of them.
# It runs with the environment of the person who started the tests, so it
# looks where Norvane would write for them: $XDG_STATE_HOME, $HOME/.local/state
# and the home folder the password database gives (used when HOME is unset).
set -euo pipefail

mode=${1:?record or check}
noted=${2:?the file that holds what was noted}

own_state_folders() {
    if [[ ${XDG_STATE_HOME:-} == /* ]]; then
        echo "$XDG_STATE_HOME/norvane"
    fi
    if [[ -n ${HOME:-} ]]; then
        echo "$HOME/.local/state/norvane"
    fi
    local home
    home=$(getent passwd "$(id -u)" | cut -d: -f6)
    if [[ -n $home ]]; then
        echo "$home/.local/state/norvane"
    fi
}

# One line per entry: path, type, size, modification and change times, inode.
fingerprint() {
    local folder
    while IFS= read -r folder; do
        if [[ -e $folder || -L $folder ]]; then
            find "$folder" -printf '%p %y %s %T@ %C@ %i\n' | LC_ALL=C sort
        else
            echo "$folder (absent)"
        fi
    done < <(own_state_folders | LC_ALL=C sort -u)
}

case $mode in
record)
    fingerprint >"$noted"
    ;;
check)
    if ! changes=$(diff "$noted" <(fingerprint)); then
        echo "A test wrote into the state folder of the person running the tests" \
            "(or Norvane itself ran meanwhile). What changed:"
        echo "$changes"
        exit 1
    fi
    echo "The person's own state folders are as they were before the tests."
    ;;
*)
    echo "usage: $0 record|check FILE" >&2
    exit 2
    ;;
esac
