// The attributes of a fenced code block's info string, as Markdown hosts write them:
// ```c snipcut="SOURCE START END" dedent title="a.c"``` or {.c snipcut="..."}.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snipcut {

/// One attribute: `key`, `key=value` or `key="value"` (or '...'), and where it stands.
struct InfoAttribute {
    std::string key, value;
    bool quoted = false;
    char unclosed = 0; // the quote that never closes
    std::size_t begin = 0, end = 0;
};

/// The attributes of `info`, split at blanks and braces outside quotes: a key inside another's
/// quoted value is no attribute. A quoted value keeps its backslashes, for its words to be
/// split later.
std::vector<InfoAttribute> infoAttributes(std::string_view info);

/// The value of the snipcut attribute among `found`, nothing when there is none; `malformed`
/// says why one that is there does not read.
std::optional<std::string> snipcutValue(const std::vector<InfoAttribute>& found,
                                        std::string& malformed);

/// What a fence names, as a site generator's plugin reads its info string.
struct FenceNaming {
    std::vector<std::string> words;    // SOURCE START END
    std::vector<std::string> settings; // the attributes that are settings, NAME=VALUE or NAME
    std::string rest;                  // the info string without those: the host's own
};

/// What `info` names; nothing when it has no snipcut attribute, or when that is malformed
/// (then the reason in `malformed`, naming the attribute as written).
std::optional<FenceNaming> readFence(std::string_view info, std::string& malformed);

} // namespace snipcut
