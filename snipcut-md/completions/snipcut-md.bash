# bash completion for snipcut-md                               -*- shell-script -*-

_snipcut_md() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--check --strict --help --version --' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    # Plain patterns: @(md|markdown) would need extglob, which the user may have off.
    mapfile -t COMPREPLY < <(compgen -f -X '!*.md' -- "$cur"; compgen -f -X '!*.markdown' -- "$cur"
        compgen -d -- "$cur")
}
complete -F _snipcut_md snipcut-md
