// Spans compared and printed, for the tests of the cut.
#pragma once

#include "extract.hpp"

#include <ostream>

namespace snipcut {
inline bool operator==(const Span& a, const Span& b) {
    return a.line == b.line && a.lines == b.lines && a.closed == b.closed;
}
inline std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "{" << s.line << ", " << s.lines << ", " << s.closed << "}";
}
} // namespace snipcut
