// Unified diffs of a whole file whose changes lie in known regions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// Lines `oldFirst` to `oldFirst + oldCount - 1` of the old text became `newCount` lines from
/// `newFirst` of the new one (lines from 1).
struct Region {
    int oldFirst, oldCount, newFirst, newCount;
};

/// The diff that turns `before` into `after`, which differ only in `regions` (in order, apart):
/// "--- a/NAME" and "+++ b/NAME" (NAME quoted as git quotes it, and a TAB after a name with a
/// blank, as git writes it), then hunks with three lines of context, so that `git apply`
/// and `patch -p1` make `after` of `before`. Lines keep a carriage return before their line
/// feed; a last line without a line feed is marked as diff(1) marks it.
std::string unifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        const std::vector<Region>& regions);

/// The same diff, given to `emit` a hunk at a time, so that a long one is never held whole;
/// stops at the first nonzero answer of `emit` and answers it.
int unifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                const std::vector<Region>& regions,
                const std::function<int(std::string_view)>& emit);

} // namespace snipcut
