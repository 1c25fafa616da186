# bash completion for norvane-sort                         -*- shell-script -*-

_norvane_sort()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --time)
            COMPREPLY=($(compgen -W 'modified created accessed taken' -- "$cur"))
            return
            ;;
        --date-sources)
            # A list: the names go after the last comma.
            local given=${cur%"${cur##*,}"}
            COMPREPLY=($(compgen -P "$given" -W 'embedded sidecar name modified' -- "${cur##*,}"))
            compopt -o nospace
            return
            ;;
        --depth)
            COMPREPLY=($(compgen -W 'year month day hour minute second' -- "$cur"))
            return
            ;;
        --layout)
            COMPREPLY=($(compgen -W 'nested joined' -- "$cur"))
            return
            ;;
        --names)
            COMPREPLY=($(compgen -W 'plain padded' -- "$cur"))
            return
            ;;
        --subfolders)
            COMPREPLY=($(compgen -W 'move leave recurse' -- "$cur"))
            return
            ;;
        --on-conflict)
            COMPREPLY=($(compgen -W 'ask skip replace keep-both' -- "$cur"))
            return
            ;;
        --log)
            _filedir
            return
            ;;
        --into | --undo-to)
            _filedir -d
            return
            ;;
        --duplicates)
            COMPREPLY=($(compgen -W 'group archive off' -- "$cur"))
            return
            ;;
        --ext)
            COMPREPLY=($(compgen -W 'lower keep' -- "$cur"))
            return
            ;;
        --folders | --rename | --name-language)
            # A template or a language code of the user's own: nothing to offer.
            return
            ;;
        --forget-runs | --shift | --day-starts)
            # DAYS, a shift or a time of day: nothing to offer.
            return
            ;;
        --help | --version | --same-as-last)
            return
            ;;
    esac

    $split && return

    # After "--" every word is the folder.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir -d
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--time= --date-sources= --depth= --layout= --names= --folders=
            --rename= --ext= --name-language= --subfolders= --same-as-last --shift= --day-starts=
            --backup --no-backup --into= --copy --move --no-verify --duplicates= --include-junk
            --on-conflict= --log= --dry-run --quiet --undo --undo= --undo-to=
            --list-runs --forget-runs= --help --version --' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir -d
} &&
    complete -F _norvane_sort norvane-sort

# ex: filetype=sh
