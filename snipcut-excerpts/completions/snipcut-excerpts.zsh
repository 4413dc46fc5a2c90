#compdef snipcut-excerpts
# zsh completion for snipcut-excerpts: its options, the source, and the two words.

_arguments -s : \
  '(--tidy --serve --batch 1 2 3)--words[the source and the two words as one text]:words:' \
  '(--tidy --serve --batch --words 1 2 3)--fence[the source, the two words and the settings as a fence writes them]:info:' \
  '(--tidy --serve --batch)--from[find a relative source from a directory]:directory:_files -/' \
  '(--tidy --serve --batch)--into[write the run into a directory]:directory:_files -/' \
  '(--tidy --serve --batch)--with-text[print the index, then the text]' \
  '(--tidy --serve --batch)--json[print the excerpts as JSON]' \
  '*--set[a setting of the cut as a document writes it]:setting:' \
  '*--offer[a setting, or another'"'"'s attribute passed over]:setting:' \
  '--time-limit[end the run once it has taken so many seconds]:seconds:' \
  '(--tidy --serve --batch)--require-excerpt[a cut without an excerpt fails]' \
  '(--tidy --serve --batch)--comment[the comment that marks excerpts beside //]:comment:' \
  '(--tidy --serve --batch)--dedent[remove the indentation the lines share]' \
  '(--tidy --serve --batch)--tab-size[the tab stops for --dedent]:tab size:' \
  '(--tidy --serve --batch)--no-markers[leave out the // ... lines]' \
  '(--tidy --serve --batch --linerange)--firstline[show each excerpt from this line on]:line:' \
  '(--tidy --serve --batch --linerange)--lastline[show each excerpt up to this line]:line:' \
  '(--tidy --serve --batch --firstline --lastline)--linerange[show these ranges of each excerpt]:ranges:' \
  '(--tidy --serve --batch)--strict[an excerpt without its end marker is an error]' \
  '(--tidy --serve --batch)--kpsewhich[find the source as TeX does]' \
  '(- *)--tidy[remove the runs a build no longer uses]:root:_files' \
  '(- 2 3)--serve[run the requests written to a file]:request file:_files' \
  '(- *)--batch[run the requests on standard input]' \
  '(- *)--help[show the usage]' \
  '(- *)--version[show the version]' \
  '1:source file:_files' \
  '2:start word:' \
  '3:end word:'
