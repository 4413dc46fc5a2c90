#include "comments.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace snipcut {

namespace {

struct Language {
    // Extensions (".py"), whole names ("Makefile") and whole names with one `*` that stands
    // for any text ("Dockerfile.*"), apart by blanks.
    std::string_view names;
    std::string_view open, close;
    std::string_view languages; // as a listing names the language beyond its extensions
    std::string_view hidden{};  // whole names that start with a dot, which no extension does
};

// The languages whose comments are not `//` alone. Extensions are matched in lower case.
constexpr std::array languages{
    Language{".py .pyw .pyi .sh .bash .zsh .ksh .fish .rb .rake .gemspec .pl .pm .r .yaml .yml "
             ".toml .mk .cmake .nix .jl .ex .exs .ps1 .psm1 .tcl .awk .sed .conf .cfg .properties "
             ".dockerfile Makefile makefile GNUmakefile CMakeLists.txt Dockerfile dockerfile "
             "Dockerfile.* Containerfile Rakefile Gemfile Vagrantfile Brewfile Pipfile Procfile "
             "requirements.txt requirements-*.txt",
             "#", "",
             "python shell ruby perl yaml make makefile dockerfile elixir julia powershell tcl",
             ".gitignore .dockerignore .env"},
    Language{".sql .lua .hs .lhs .ada .adb .ads .elm", "--", "", "haskell"},
    Language{".lisp .lsp .el .cl .scm .ss .rkt .clj .cljs .cljc .edn .asm .s .ini", ";", "",
             "lisp elisp scheme racket clojure"},
    Language{".tex .sty .cls .dtx .erl .hrl .m", "%", "", "latex erlang matlab"},
    Language{".html .htm .xhtml .xml .xsl .xslt .svg .md .markdown .vue", "<!--", "-->", "xml"},
    Language{".css .scss .sass .less", "/*", "*/", ""},
    Language{".ml .mli .fs .fsi .fsx", "(*", "*)", "ocaml fsharp"},
    Language{".f .for .f77 .f90 .f95 .f03 .f08", "!", "", "fortran"},
    Language{".vb .vbs .bas", "'", "", "vbnet basic"},
};

// tolower is undefined for negative values, which a plain char above 0x7F can have, so each goes
// through unsigned char.
std::string lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return lower;
}

// Whether the blank-separated list `names` holds `name`.
bool listed(std::string_view names, std::string_view name) {
    // Compares whole entries, so ".py" is not found through ".pyw", nor "rb" through ".rb".
    for (size_t at = 0; at < names.size();) {
        size_t blank = names.find(' ', at);
        blank = blank == std::string_view::npos ? names.size() : blank;
        if (names.substr(at, blank - at) == name) {
            return true;
        }
        at = blank + 1;
    }
    return false;
}

// Whether the blank-separated list `names` holds the whole name `name`, itself or by a
// pattern with a `*`.
bool listedName(std::string_view names, std::string_view name) {
    for (size_t at = 0; at < names.size();) {
        size_t blank = std::min(names.find(' ', at), names.size());
        std::string_view entry = names.substr(at, blank - at);
        size_t star = entry.find('*');
        if (star == std::string_view::npos
                ? entry == name
                : name.size() >= entry.size() - 1 && name.starts_with(entry.substr(0, star)) &&
                      name.ends_with(entry.substr(star + 1))) {
            return true;
        }
        at = blank + 1;
    }
    return false;
}

} // namespace

std::vector<Comment> commentsFor(std::string_view path) {
    std::string_view name = path.substr(path.rfind('/') + 1); // npos + 1 is 0
    size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string_view::npos && dot > 0) {
        extension = lowered(name.substr(dot));
    }
    std::vector<Comment> comments{{"//", ""}};
    for (const Language& language : languages) {
        // A whole name in the table never starts with a dot, as extensions do.
        bool byName = name.starts_with('.') ? listed(language.hidden, name)
                                            : listedName(language.names, name);
        if (byName || (!extension.empty() && listed(language.names, extension))) {
            comments.push_back({std::string(language.open), std::string(language.close)});
            break;
        }
    }
    return comments;
}

std::vector<Comment> commentsForLanguage(std::string_view language) {
    std::string name = lowered(language);
    std::vector<Comment> comments{{"//", ""}};
    for (const Language& entry : languages) {
        // A language goes by its name or by an extension without the dot: "Python" is found as
        // "python", "py" as ".py". CSS has no listed name and is found only through ".css".
        if (!name.empty() && (listed(entry.languages, name) || listed(entry.names, "." + name))) {
            comments.push_back({std::string(entry.open), std::string(entry.close)});
            break;
        }
    }
    return comments;
}

// Takes one word as an opening, or two as an opening and a close: "<!-- -->" gives both, "#"
// leaves the close empty. On false, `comment` is left as it was.
bool readComment(std::string_view text, Comment& comment) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<std::string_view> words;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
        size_t end = at;
        while (end < text.size() && !isBlank(text[end])) {
            ++end;
        }
        // Trailing blanks lead here with no word after them, and nothing is added.
        if (end > at) {
            words.push_back(text.substr(at, end - at));
        }
        at = end;
    }
    // A marker has to fit on one line, so a word holding a line break is refused.
    if (words.empty() || words.size() > 2 ||
        std::any_of(words.begin(), words.end(), [](std::string_view word) {
            return word.find_first_of("\r\n") != std::string_view::npos;
        })) {
        return false;
    }
    comment = {std::string(words[0]), words.size() == 2 ? std::string(words[1]) : ""};
    return true;
}

std::vector<Comment> commentsGiven(const Comment& given) {
    std::vector<Comment> comments{{"//", ""}};
    // Giving `//` itself adds no second copy, which would make every marker line appear twice and
    // cost the single-form search below.
    if (given != comments.front()) {
        comments.push_back(given);
    }
    return comments;
}

// Written so that readComment can read it back: "<!-- -->" with a close, "#" without.
std::string commentText(const Comment& comment) {
    std::string text = comment.open;
    if (!comment.close.empty()) {
        text.append(" ").append(comment.close);
    }
    return text;
}

// Appended, not added: g++ 12 warns of an overlap that cannot happen in " " + string.
std::string markerLine(const Comment& comment, std::string_view word) {
    std::string line = comment.open;
    line.append(" ").append(word);
    if (!comment.close.empty()) {
        line.append(" ").append(comment.close);
    }
    return line;
}

void setMarkerLines(MarkerLines& markers, const std::vector<Comment>& comments,
                    std::string_view start, std::string_view end) {
    markers.lines.clear();
    markers.forms.clear();
    markers.lines.reserve(3 * comments.size()); // the forms view them where they stay
    // An empty word marks no line in any comment, as "// " marks none: a trimmed line never
    // ends in a blank, and a block comment's marker of an empty word is given one.
    auto marker = [](const Comment& comment, std::string_view word) {
        std::string line = markerLine(comment, word);
        return word.empty() && !comment.close.empty() ? line.append(" ") : line;
    };
    for (const Comment& comment : comments) {
        markers.lines.push_back(marker(comment, start));
        markers.lines.push_back(marker(comment, end));
        markers.lines.push_back(markerLine(comment, "..."));
    }
    for (size_t i = 0; i < comments.size(); ++i) {
        markers.forms.push_back(
            {markers.lines[3 * i], markers.lines[3 * i + 1], markers.lines[3 * i + 2]});
    }
    // Each start marker line holds " START" (" START " before a close): the search skips every
    // line without it. A single form searches for its whole marker.
    markers.needle = comments.size() == 1 ? markers.lines[0] : std::string(" ").append(start);
}

} // namespace snipcut
