# bash completion for varo: the options, models and formats are read from
# the program's own --help, so they never drift from it.
_varo() {
    local cur prev help
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    help=$("${COMP_WORDS[0]}" --help 2>/dev/null) || help=$(varo --help 2>/dev/null)
    case "$prev" in
        --model)
            # Models are taken in any case: h completes to Helnix.
            local model
            COMPREPLY=()
            for model in $(sed -n 's/^  [0-9][0-9]*  \([^ ]*\).*/\1/p' <<<"$help"); do
                [[ ${model,,} == "${cur,,}"* ]] && COMPREPLY+=("$model")
            done
            return ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W "$(sed -n 's/.*--format \([a-z|]*\)\].*/\1/p' <<<"$help" | tr '|' ' ')" -- "$cur")
            return ;;
        --plan)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
        --tx|--rx|--links)
            COMPREPLY=()
            return ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$(grep -o -- '--[a-z][a-z]*' <<<"$help" | sort -u)" -- "$cur")
}
complete -o filenames -o bashdefault -F _varo varo
