#include "udiff.hpp"

#include <algorithm>

namespace snipcut {

std::string unifiedHunk(const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after, int firstLine) {
    size_t n = before.size();
    size_t m = after.size();
    // An empty side is numbered from the line before it, as diff(1) does.
    auto range = [firstLine](size_t count) {
        return std::to_string(count == 0 ? firstLine - 1 : firstLine) + "," + std::to_string(count);
    };
    std::string out = "@@ -" + range(n) + " +" + range(m) + " @@\n";
    auto line = [&out](char mark, std::string_view text) {
        out += mark;
        out.append(text);
        out += '\n';
    };
    // The longest common subsequence, from the end; past a few million cells a block is shown
    // as removed and added whole.
    if (n * m > 4'000'000) {
        for (std::string_view text : before) {
            line('-', text);
        }
        for (std::string_view text : after) {
            line('+', text);
        }
        return out;
    }
    std::vector<unsigned> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            at(i, j) =
                before[i] == after[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && before[i] == after[j]) {
            line(' ', before[i++]);
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            line('-', before[i++]);
        } else {
            line('+', after[j++]);
        }
    }
    return out;
}

} // namespace snipcut
