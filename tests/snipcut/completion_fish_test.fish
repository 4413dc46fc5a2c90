#!/usr/bin/env fish
# Checks what the fish completion offers: usage: completion_fish_test.fish COMPLETION_FILE
source $argv[1]
set work (mktemp -d)
cd $work
touch alpha.c 'beta file.c'
set passed 0
set failed 0
# typed, then the candidates offered, one string with | between them (descriptions dropped)
set cases \
    'snipcut -fi' '-file' \
    'snipcut --fi' '--file' \
    'snipcut -s' '-start' \
    'snipcut -start B -e' '-end' \
    'snipcut -file al' 'alpha.c' \
    'snipcut --file be' 'beta file.c' \
    'snipcut -file ' 'alpha.c|beta file.c' \
    'snipcut -start ' '' \
    'snipcut -' '-end|-file|-start|--end|--file|--start'
for i in (seq 1 2 (count $cases))
    set typed $cases[$i]
    set want $cases[(math $i + 1)]
    set got (string join -- '|' (complete -C "$typed" | string replace -r -- '\t.*' ''))
    if test "$got" = "$want"
        set passed (math $passed + 1)
    else
        echo "completing '$typed': got '$got', want '$want'"
        set failed (math $failed + 1)
    end
end
cd /
rm -rf $work
echo "$passed passed, $failed failed"
test $failed -eq 0
