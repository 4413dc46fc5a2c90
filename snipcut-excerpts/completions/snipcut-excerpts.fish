# fish completion for snipcut-excerpts: its options, and the source file.
complete -c snipcut-excerpts -l into -r -a '(__fish_complete_directories)' -d 'write the run into a directory'
complete -c snipcut-excerpts -l json -d 'print the excerpts as JSON'
complete -c snipcut-excerpts -l dedent -d 'remove the indentation the lines share'
complete -c snipcut-excerpts -l tab-size -x -d 'the tab stops for --dedent'
complete -c snipcut-excerpts -l no-markers -d 'leave out the // ... lines'
complete -c snipcut-excerpts -l strict -d 'an excerpt without its end marker is an error'
complete -c snipcut-excerpts -l help -d 'show the usage'
complete -c snipcut-excerpts -l version -d 'show the version'
