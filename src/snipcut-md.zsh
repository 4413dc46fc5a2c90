#compdef snipcut-md
# zsh completion for snipcut-md: its options, and Markdown files.

_arguments -s : \
  '--check[change nothing, show the blocks that are out of date]' \
  '(- *)--help[show the usage]' \
  '(- *)--version[show the version]' \
  '*:Markdown file:_files -g "*.(md|markdown)(-.)"'
