#compdef snipcut
# zsh completion for snipcut: the three options, and file names after -file.

local -a options=(
  '-start[the starting delimiter, uncommented]:start word: '
  '-end[the ending delimiter, uncommented]:end word: '
  '-file[the source file]:source file:_files'
  '--start[the starting delimiter, uncommented]:start word: '
  '--end[the ending delimiter, uncommented]:end word: '
  '--file[the source file]:source file:_files'
)
_arguments -s : $options
