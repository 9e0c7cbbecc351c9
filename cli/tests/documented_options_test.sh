#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page and the shell completions offer exactly the options `zor COMMAND --help` lists,
# and the browser tests' page tool takes only options zor protect takes:
#   documented_options_test.sh ZOR SOURCE_DIR [TESTPAGE]
# bash's and fish's completions are asked as the shells ask them (both must be installed);
# zsh's file is read.
set -euo pipefail
zor="$1"
source_dir="$2"
testpage="${3:-}"
failed=0

fail() {
    echo "$*" >&2
    failed=1
}

# The options of the help text: the names (-x,--name) that start each option's line.
help_options() {
    "$zor" "$@" --help | awk '/^ +-/ { print $1 }' | tr ',' '\n' | sort -u
}

same_set() {  # NAME EXPECTED ACTUAL
    local missing extra
    missing="$(comm -23 <(printf '%s\n' "$2") <(printf '%s\n' "$3") | tr '\n' ' ')"
    extra="$(comm -13 <(printf '%s\n' "$2") <(printf '%s\n' "$3") | tr '\n' ' ')"
    [ -z "$missing" ] || fail "$1 lacks: $missing"
    [ -z "$extra" ] || fail "$1 offers what zor does not take: $extra"
}

bash_offers() {  # COMMAND: what bash completes after "zor COMMAND -"
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/cli/completion/zor.bash"
        COMP_WORDS=(zor "$2" -); COMP_CWORD=2; COMP_LINE="zor $2 -"; COMP_POINT=${#COMP_LINE}
        _zor zor - "$2"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$source_dir" "$1" | sort -u
}

fish_offers() {
    fish --no-config -c "source '$source_dir/cli/completion/zor.fish'; complete -C 'zor $1 -'" | cut -f1 | sort -u
}

man_page="$source_dir/doc/zor.1.scd"
for command in protect check restore link; do
    expected="$(help_options "$command")"
    [ -n "$expected" ] || fail "no options read from zor $command --help"

    if [ -f /usr/share/bash-completion/bash_completion ]; then
        same_set "bash completion of zor $command" "$expected" "$(bash_offers "$command")"
    else
        fail "bash-completion is not installed: bash's completion cannot be tried"
    fi
    if command -v fish >/dev/null; then
        same_set "fish completion of zor $command" "$expected" "$(fish_offers "$command")"
    else
        fail "fish is not installed: fish's completion cannot be tried"
    fi
    for option in $expected; do
        grep -qe "'$option\\|{$option,\\|,$option}\\|)$option\\[" "$source_dir/cli/completion/_zor" \
            || fail "zsh completion lacks $option"
        grep -qe "\\*$option\\*" "$man_page" || fail "zor(1) does not describe $option"
    done
done
# The languages completed after --lang are those zor names when it is given one it does not know.
languages="$({ "$zor" protect --lang xx 2>&1 >/dev/null || true; } | sed -n 's/.*it speaks \([^\n]*\)/\1/p' | head -1 \
    | tr -d ' ' | tr ',' '\n' | sort -u)"
[ -n "$languages" ] || fail "zor protect --lang xx names no languages"
if [ -f /usr/share/bash-completion/bash_completion ]; then
    bash_languages="$(bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/cli/completion/zor.bash"
        COMP_WORDS=(zor protect --lang ""); COMP_CWORD=3; COMP_LINE="zor protect --lang "; COMP_POINT=${#COMP_LINE}
        _zor zor "" --lang
        printf "%s\n" "${COMPREPLY[@]}"' _ "$source_dir" | sort -u)"
    same_set "bash completion of --lang" "$languages" "$bash_languages"
fi
if command -v fish >/dev/null; then
    same_set "fish completion of --lang" "$languages" \
        "$(fish --no-config -c "source '$source_dir/cli/completion/zor.fish'; complete -C 'zor protect --lang '" \
            | cut -f1 | sort -u)"
fi
zsh_languages="$(sed -n 's/.*--lang\[.*:language tag:(\([^)]*\)).*/\1/p' "$source_dir/cli/completion/_zor" | tr ' ' '\n' | sort -u)"
same_set "zsh completion of --lang" "$languages" "$zsh_languages"
for language in $languages; do
    grep -q "$language" "$man_page" || fail "zor(1) does not name the language $language"
done
if command -v zsh >/dev/null; then
    zsh -n "$source_dir/cli/completion/_zor" || fail "zsh cannot read its completion"
fi
# The page tool's options, less its own (input, output, what it prints), are zor protect's.
if [ -n "$testpage" ]; then
    page_options="$("$testpage" --help | awk '/^ +-/ { print $1 }' | tr ',' '\n' \
        | grep -vxe -h -e --help -e --in -e --out -e --print-alphabet -e --print-room | sort -u)"
    [ -n "$page_options" ] || fail "no options read from $testpage --help"
    extra="$(comm -13 <(help_options protect) <(printf '%s\n' "$page_options") | tr '\n' ' ')"
    [ -z "$extra" ] || fail "the browser tests' page tool takes what zor protect does not: $extra"
fi
# The root's own options.
for option in $(help_options); do
    grep -qe "\\*$option\\*" "$man_page" || fail "zor(1) does not describe $option"
done
exit "$failed"
