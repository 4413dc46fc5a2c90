# bash completion for snipcut-md                               -*- shell-script -*-

_snipcut_md() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--check --help --version --' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.@(md|markdown)' -- "$cur"; compgen -d -- "$cur")
}
complete -F _snipcut_md snipcut-md
