# bash completion for snipcut                                  -*- shell-script -*-

_snipcut() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
    -file | --file)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    -start | --start | -end | --end)
        return # a marker word of the user's own
        ;;
    esac
    if [[ $cur == -* || -z $cur ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-start -end -file' -- "$cur")
    fi
}
complete -F _snipcut snipcut
