#compdef snipcut-md
# zsh completion for snipcut-md: its options, and Markdown files.

_arguments -s : \
  '--check[change nothing, show the blocks that are out of date]' \
  '--strict[an excerpt without its end marker is an error]' \
  '(- *)--help[show the usage]' \
  '(- *)--version[show the version]' \
  '*:Markdown file or directory:_files -g "*.(md|markdown)(-.)"'
