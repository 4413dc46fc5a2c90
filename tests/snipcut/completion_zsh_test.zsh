#!/usr/bin/env zsh
# Checks what the zsh completion completes, typed into a real interactive zsh on a pseudo
# terminal: usage: completion_zsh_test.zsh COMPLETION_FILE
emulate -L zsh
zmodload zsh/zpty || exit 1
work=$(mktemp -d) || exit 1
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT
mkdir $work/functions $work/files
cp $1 $work/functions/_snipcut
touch $work/files/alpha.c "$work/files/beta file.c"
# Ctrl-T prints the command line between \1 and \2 and clears it.
cat >$work/rc.zsh <<RC
PS1='' RPS1=''
unsetopt beep
fpath=($work/functions \$fpath)
autoload -Uz compinit && compinit -u -D
show() { print -rn -- \$'\1'"\$BUFFER"\$'\2'; BUFFER=''; zle accept-line }
zle -N show
bindkey '^T' show
cd $work/files
print -rn -- \$'\1'ready\$'\2'
RC

answer() {
  local out
  zpty -r shell out $'*\2' || return 1
  out=${out%$'\2'}
  print -r -- "${out##*$'\1'}"
}

zpty -b shell 'zsh -f -i'
zpty -w shell "source $work/rc.zsh"
[[ $(answer) == ready ]] || { print "zsh did not start"; exit 1; }

# typed, then what the line holds after a tab
cases=(
  'snipcut -fi'         'snipcut -file '
  'snipcut --fi'        'snipcut --file '
  'snipcut -s'          'snipcut -start '
  'snipcut -start B -e' 'snipcut -start B -end '
  'snipcut -file al'    'snipcut -file alpha.c '
  'snipcut --file be'   'snipcut --file beta\ file.c '
  'snipcut -start '     'snipcut -start '
  'snipcut -end E -x'   'snipcut -end E -x'
)
integer passed=0 failed=0
for typed want in $cases; do
  zpty -w -n shell "$typed"$'\t\x14'
  got=$(answer)
  if [[ $got == $want ]]; then
    (( passed++ ))
  else
    print -r -- "completing '$typed': got '$got', want '$want'"
    (( failed++ ))
  fi
done
print "$passed passed, $failed failed"
(( failed == 0 ))
