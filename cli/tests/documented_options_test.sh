#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page and the shell completions offer exactly the options `zor COMMAND --help` lists
# (zor protect's from its table of options), each taking a value where zor takes one, and the
# languages zor names; the browser tests' page tool takes zor protect's page options:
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

# The options of the help text that take a value: a value's name follows the names ("--width N").
help_value_options() {
    "$zor" "$@" --help | awk '/^ +-/ {
        rest = substr($0, index($0, $1) + length($1))
        if (rest ~ /^ [^ ]/ && $2 != "Excludes:" && $2 != "Needs:") print $1 }' | tr ',' '\n' | sort -u
}

bash_offers() {  # COMMAND [WORD...]: what bash completes after "zor COMMAND WORD... -"
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/cli/completion/zor.bash"
        shift
        COMP_WORDS=(zor "$@" -); COMP_CWORD=$(($# + 1)); COMP_LINE="zor $* -"; COMP_POINT=${#COMP_LINE}
        _zor zor - "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$source_dir" "$@" | grep -v '^$' | sort -u
}

fish_offers() {
    fish --no-config -c "source '$source_dir/cli/completion/zor.fish'; complete -C 'zor $1 -'" | cut -f1 | sort -u
}

man_page="$source_dir/doc/zor.1.scd"
empty_dir="$(mktemp -d)"
trap 'rm -rf "$empty_dir"' EXIT
# A command of two words ("access add") is split into them where zor and the shells are asked.
for command in protect check restore link csp access "access list" "access add" "access remove" "access rotate"; do
    # shellcheck disable=SC2086
    expected="$(help_options $command)"
    [ -n "$expected" ] || fail "no options read from zor $command --help"

    if [ -f /usr/share/bash-completion/bash_completion ]; then
        # shellcheck disable=SC2086
        same_set "bash completion of zor $command" "$expected" "$(bash_offers $command)"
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

    # Whether each long option takes a value, as zor says: the man page names the value
    # ("*--width* _N_"), bash completes no option in its place, fish's line has -x or -r, and
    # zsh's entry a ":message" after its description.
    # shellcheck disable=SC2086
    values="$(help_value_options $command)"
    for option in $(printf '%s\n' "$expected" | grep -e '^--'); do
        takes=no
        grep -qxe "$option" <<<"$values" && takes=yes
        said=no
        grep -qe "\\*$option\\* _" "$man_page" && said=yes
        [ "$said" = "$takes" ] || fail "zor(1) on $option: takes a value $said, zor says $takes"
        if [ -f /usr/share/bash-completion/bash_completion ]; then
            said=yes
            # shellcheck disable=SC2086
            [ -n "$(cd "$empty_dir" && bash_offers $command "$option")" ] && said=no
            [ "$said" = "$takes" ] || fail "bash completion of zor $command $option: takes a value $said, zor says $takes"
        fi
        said=no
        grep -e "-l ${option#--} " "$source_dir/cli/completion/zor.fish" | grep -qe ' -[xr] ' && said=yes
        [ "$said" = "$takes" ] || fail "fish completion of $option: takes a value $said, zor says $takes"
        said=no
        grep -e "$option[}']*\\[" "$source_dir/cli/completion/_zor" | grep -qe "$option[}']*\\[[^]]*\\]:" && said=yes
        [ "$said" = "$takes" ] || fail "zsh completion of $option: takes a value $said, zor says $takes"
    done
done
# The languages completed after --lang are those zor names when it is given one it does not
# know (a private-use tag, which never names a language of the prompt).
languages="$({ "$zor" protect --lang x-none 2>&1 >/dev/null || true; } | sed -n 's/.*it speaks \([^\n]*\)/\1/p' \
    | head -1 | tr -d ' ' | tr ',' '\n' | sort -u)"
[ -n "$languages" ] || fail "zor protect --lang x-none names no languages"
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
# zor(1) lists them under --lang: "(*de-AT* gives German): ar, de, ... zh-Hans."
man_languages="$(awk '/^\*--lang\*/ { on = 1; next } on && /^$/ { exit } on' "$man_page" | tr '\n\t' '  ' \
    | sed -n 's/.*gives German): \([^.]*\)\..*/\1/p' | tr -d ' ' | tr ',' '\n' | sort -u)"
same_set "zor(1)'s languages under --lang" "$languages" "$man_languages"
if command -v zsh >/dev/null; then
    zsh -n "$source_dir/cli/completion/_zor" || fail "zsh cannot read its completion"
fi
# The page tool's options, less its own (input, output, what it prints), are the page options
# it prints for the browser tests' harness, and each is zor protect's.
if [ -n "$testpage" ]; then
    page_options="$("$testpage" --help | awk '/^ +-/ { print $1 }' | tr ',' '\n' \
        | grep -vxe -h -e --help -e --in -e --out -e '--print-.*' | sort -u)"
    [ -n "$page_options" ] || fail "no options read from $testpage --help"
    printed="$("$testpage" --print-options | sed -n 's/.*"name": "\([^"]*\)".*/\1/p' | sort -u)"
    same_set "the page tool's --print-options" "$page_options" "$printed"
    extra="$(comm -13 <(help_options protect) <(printf '%s\n' "$page_options") | tr '\n' ' ')"
    [ -z "$extra" ] || fail "the browser tests' page tool takes what zor protect does not: $extra"
    # zor(1) and the README quote the prompt's "Remember me" box as the page shows it.
    remember="$("$testpage" --print-prompt-texts | sed -n 's/^"en": .*"remember": "\([^"]*\)".*/\1/p')"
    [ -n "$remember" ] || fail "no English \"remember\" text printed by $testpage"
    for document in "$man_page" "$source_dir/README.md"; do
        tr '\n\t' '  ' <"$document" | tr -s ' ' | grep -qF "\"$remember\"" \
            || fail "$document does not quote the prompt's box \"$remember\""
    done
fi
# The root's own options.
for option in $(help_options); do
    grep -qe "\\*$option\\*" "$man_page" || fail "zor(1) does not describe $option"
done
exit "$failed"
