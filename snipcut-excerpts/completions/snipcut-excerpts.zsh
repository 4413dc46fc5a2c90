#compdef snipcut-excerpts
# zsh completion for snipcut-excerpts: its options, the source, and the two words.

_arguments -s : \
  '--into[write the run into a directory]:directory:_files -/' \
  '--json[print the excerpts as JSON]' \
  '--dedent[remove the indentation the lines share]' \
  '--tab-size[the tab stops for --dedent]:tab size:' \
  '--no-markers[leave out the // ... lines]' \
  '--strict[an excerpt without its end marker is an error]' \
  '(- *)--help[show the usage]' \
  '(- *)--version[show the version]' \
  '1:source file:_files' \
  '2:start word:' \
  '3:end word:'
