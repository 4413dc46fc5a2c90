/*
 * Splits an info string into attributes with their positions, then separates what snipcut uses
 * from what belongs to the host. The scan records where each attribute begins and ends, and
 * readFence relies on those offsets to copy the remaining text unchanged. Problems travel in
 * `malformed`, which callers pass in empty.
 */
#include "attributes.hpp"

#include "settings.hpp"
#include "words.hpp"

#include <algorithm>
#include <utility>

namespace snipcut {

namespace {

// Reads the value of an attribute from `at`, just past its '=', to its end: quoted, with
// escapes kept, or up to a blank or a brace.
void readValue(std::string_view info, std::size_t& at, InfoAttribute& attribute) {
    // An info string that ends right after the '=' gives an unquoted, empty value.
    char quote = at < info.size() && (info[at] == '"' || info[at] == '\'') ? info[at] : '\0';
    attribute.quoted = quote != '\0';
    if (!attribute.quoted) {
        std::size_t end = std::min(info.find_first_of(" \t}", at), info.size());
        attribute.value = info.substr(at, end - at);
        at = end;
        return;
    }
    for (++at; at < info.size() && info[at] != quote; ++at) {
        // The backslash and the character after it are copied together, so an escaped quote does
        // not end the value: "a\"b" gives a\"b.
        if (info[at] == '\\' && at + 1 < info.size()) {
            attribute.value += info[at++];
        }
        attribute.value += info[at];
    }
    attribute.unclosed = at == info.size() ? quote : '\0';
    at += at < info.size() ? 1 : 0;
}

} // namespace

std::vector<InfoAttribute> infoAttributes(std::string_view info) {
    std::vector<InfoAttribute> found;
    // Each pass moves `at` forward, even for a stray "=x": its key is empty, but the '=' is
    // stepped over. At the end npos stops the loop, being larger than any size.
    for (std::size_t at = info.find_first_not_of(" \t{}"); at < info.size();
         at = info.find_first_not_of(" \t{}", at)) {
        InfoAttribute attribute;
        attribute.begin = at;
        std::size_t end = std::min(info.find_first_of(" \t=}", at), info.size());
        attribute.key = info.substr(at, end - at);
        at = end;
        if (at < info.size() && info[at] == '=') {
            readValue(info, ++at, attribute);
        }
        attribute.end = at;
        found.push_back(std::move(attribute));
    }
    return found;
}

// The first snipcut attribute decides and later ones are ignored. Its value comes back even when
// `malformed` is set, so that readFence can quote it in the message.
std::optional<std::string> snipcutValue(const std::vector<InfoAttribute>& found,
                                        std::string& malformed) {
    for (const InfoAttribute& attribute : found) {
        if (attribute.key != "snipcut") {
            continue;
        }
        if (attribute.unclosed != 0) {
            malformed =
                std::string("the quote ") + attribute.unclosed + " of snipcut= is never closed";
        } else if (!attribute.quoted) {
            malformed = "snipcut= takes a quoted value: snipcut=\"SOURCE START END\"";
        }
        return attribute.value;
    }
    return std::nullopt;
}

std::optional<FenceNaming> readFence(std::string_view info, std::string& malformed) {
    const std::vector<InfoAttribute> found = infoAttributes(info);
    std::optional<std::string> value = snipcutValue(found, malformed);
    if (!value) {
        return std::nullopt;
    }
    FenceNaming fence;
    if (malformed.empty()) {
        fence.words = excerptWords(*value, malformed);
    }
    if (!malformed.empty()) {
        malformed = "snipcut=\"" + *value + "\": " + malformed;
        return std::nullopt;
    }
    // What is left is the host's, as written: its highlighted lines, titles and switches.
    std::size_t kept = 0;
    for (const InfoAttribute& attribute : found) {
        const bool setting = findSetting(attribute.key) != nullptr;
        if (!setting && attribute.key != "snipcut") {
            continue;
        }
        if (setting) {
            // An attribute longer than its key had an '=', so "tab-size=" keeps it with an empty
            // value while a bare "dedent" stays bare. Quotes around the value are dropped.
            fence.settings.push_back(attribute.end > attribute.begin + attribute.key.size()
                                         ? attribute.key + "=" + attribute.value
                                         : attribute.key);
        }
        // Copies the text between the last removed attribute and this one, then skips the blanks
        // after it. With dedent a setting, `c snipcut="a 1 2" dedent title="x"` leaves `c
        // title="x"`.
        fence.rest.append(info.substr(kept, attribute.begin - kept));
        kept = std::min(info.find_first_not_of(" \t", attribute.end), info.size());
    }
    fence.rest.append(info.substr(kept));
    // Removing a last attribute leaves the blank before it, trimmed here. If nothing but blanks
    // remains, npos + 1 is 0 and the whole string goes.
    fence.rest.erase(std::min(fence.rest.find_last_not_of(" \t") + 1, fence.rest.size()));
    return fence;
}

} // namespace snipcut
