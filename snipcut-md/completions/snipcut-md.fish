# fish completion for snipcut-md: its options, and Markdown files.
complete -c snipcut-md -l check -d 'change nothing, show the blocks that are out of date'
complete -c snipcut-md -l help -d 'show the usage'
complete -c snipcut-md -l version -d 'show the version'
complete -c snipcut-md -l strict -d 'an excerpt without its end marker is an error'
