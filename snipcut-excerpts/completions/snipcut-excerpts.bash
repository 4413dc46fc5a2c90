# bash completion for snipcut-excerpts                         -*- shell-script -*-

_snipcut_excerpts() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    case $prev in
    --into | --tidy | --from)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --serve)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --tab-size | --time-limit | --set | --offer | --firstline | --lastline | --linerange | --words | --fence | --comment)
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--words --fence --from --into --with-text --json --set --offer --require-excerpt --comment --dedent --tab-size
            --no-markers --firstline --lastline --linerange --strict --kpsewhich --tidy --serve --batch --time-limit --help --version --' \
            -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _snipcut_excerpts snipcut-excerpts
