# SPDX-License-Identifier: MIT
# bash completion for zor: its commands, each command's options, and files.

_zor() {
    local cur prev words cword
    _init_completion -s || return

    local command="" subcommand="" word
    for word in "${words[@]:1:cword-1}"; do
        if [[ -z $command ]]; then
            case "$word" in
                protect | check | restore | link | access | csp) command=$word ;;
            esac
        elif [[ $command == access && -z $subcommand ]]; then
            case "$word" in
                list | add | remove | rotate) subcommand=$word ;;
            esac
        fi
    done

    local common="-r --recursive -q --quiet -h --help"
    case "$command" in
        "")
            COMPREPLY=($(compgen -W "protect check restore link access csp -h --help --version" -- "$cur"))
            return
            ;;
        protect)
            case "$prev" in
                --password-file | --comments-file | --site | --icon) _filedir; return ;;
                -o | --output) _filedir -d; return ;;
                --width | --height | --comments | --timer | --timer-url | --iterations) return ;;
                --public | --exclude) return ;;
                --title | --instructions | --button) return ;;
                --remember) COMPREPLY=($(compgen -W "off session" -- "$cur")); return ;;
                --lang) COMPREPLY=($(compgen -W "ar de en es fr he it ja ko nl pl pt ru tr uk zh-Hans" -- "$cur")); return ;;
            esac
            local options="$common --password-file --random-password --only-crypt --classic --iterations --site
                --lang --title --instructions --button --icon --remember --credit --new-window
                --width --height --toolbar --location --status --menubar --scrollbars --resizable
                --allow-framing --fullscreen --comments --comments-file --no-context-menu --no-selection
                --no-status-text --timer --timer-url --no-backup --keep-date --any-name -o --output
                --public --exclude --overwrite --prune"
            ;;
        check)
            local options="$common --format"
            ;;
        restore)
            case "$prev" in
                --password-file) _filedir; return ;;
            esac
            local options="$common --password-file --no-backup"
            ;;
        link)
            case "$prev" in
                --password-file | --site) _filedir; return ;;
                --base | --label | --expires) return ;;
            esac
            local options="--password-file --base --site --label --expires -h --help"
            ;;
        access)
            if [[ -z $subcommand ]]; then
                COMPREPLY=($(compgen -W "list add remove rotate -h --help" -- "$cur"))
                return
            fi
            case "$prev" in
                --site | --password-file | --new-password-file) _filedir; return ;;
                --label) return ;;
            esac
            local options
            case "$subcommand" in
                list) options="--site -h --help" ;;
                add) options="--site --label --new-password-file --password-file -q --quiet -h --help" ;;
                *) options="--site --password-file -q --quiet -h --help" ;;
            esac
            ;;
        csp)
            local options="-h --help"
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == access ]]; then
        [[ $subcommand == list ]] || _filedir -d
    elif [[ $command != csp ]]; then
        _filedir '@(html|htm)'
    fi
} && complete -F _zor zor
