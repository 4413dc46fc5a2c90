# fish completion for snipcut: the three options, and file names after -file.
complete -c snipcut -f
complete -c snipcut -o start -l start -x -d 'the starting delimiter, uncommented'
complete -c snipcut -o end -l end -x -d 'the ending delimiter, uncommented'
complete -c snipcut -o file -l file -r -F -d 'the source file'
