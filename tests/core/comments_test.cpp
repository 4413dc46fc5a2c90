#include "comments.hpp"
#include "excerpt.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace snipcut {
// As a failure shows a comment: as a source writes it.
void PrintTo(const Comment& comment, std::ostream* out) {
    *out << "'" << commentText(comment) << "'";
}
} // namespace snipcut

using snipcut::Comment;
using snipcut::commentsFor;
using snipcut::commentsForLanguage;
using snipcut::cutExcerpts;

namespace {

TEST(CommentsFor, ChoosesByTheSourcesName) {
    const std::pair<const char*, std::vector<Comment>> rows[] = {
        {"a.c", {{"//", ""}}},
        {"dir.py/a.go", {{"//", ""}}},
        {"unknown.xyz", {{"//", ""}}},
        {"noextension", {{"//", ""}}},
        {"tools/build.py", {{"//", ""}, {"#", ""}}},
        {"A.PY", {{"//", ""}, {"#", ""}}},
        {"Makefile", {{"//", ""}, {"#", ""}}},
        // Files of tools whose comments are #, by their whole names and the tools' patterns.
        {"requirements.txt", {{"//", ""}, {"#", ""}}},
        {"deps/requirements-dev.txt", {{"//", ""}, {"#", ""}}},
        {"requirements.in", {{"//", ""}}},
        {"notes.txt", {{"//", ""}}},
        {"Procfile", {{"//", ""}, {"#", ""}}},
        {"Pipfile", {{"//", ""}, {"#", ""}}},
        {"Brewfile", {{"//", ""}, {"#", ""}}},
        {"dockerfile", {{"//", ""}, {"#", ""}}},
        {"Dockerfile.dev", {{"//", ""}, {"#", ""}}},
        {"web.dockerfile", {{"//", ""}, {"#", ""}}},
        {".gitignore", {{"//", ""}, {"#", ""}}},
        {"sub/.dockerignore", {{"//", ""}, {"#", ""}}},
        {".env", {{"//", ""}, {"#", ""}}},
        {"x.gitignore", {{"//", ""}}},
        {"sub/CMakeLists.txt", {{"//", ""}, {"#", ""}}},
        {".py", {{"//", ""}}}, // a hidden file's name, no extension
        {"q.sql", {{"//", ""}, {"--", ""}}},
        {"x.clj", {{"//", ""}, {";", ""}}},
        {"paper.tex", {{"//", ""}, {"%", ""}}},
        {"page.html", {{"//", ""}, {"<!--", "-->"}}},
        {"style.css", {{"//", ""}, {"/*", "*/"}}},
        {"m.ml", {{"//", ""}, {"(*", "*)"}}},
        {"f.f90", {{"//", ""}, {"!", ""}}},
        {"v.vb", {{"//", ""}, {"'", ""}}},
    };
    for (const auto& [name, comments] : rows) {
        EXPECT_EQ(commentsFor(name), comments) << name;
    }
}

// The rows of a table of the manual that heads its columns `head`: each comment as a source
// writes it, and the names of its row.
std::vector<std::pair<Comment, std::vector<std::string>>> manualTable(const std::string& head) {
    std::string manual = testing_helpers::readFile(SNIPCUT_EXCERPTS_MANUAL).value_or("");
    std::istringstream lines(manual.substr(std::min(manual.find(head), manual.size())));
    std::vector<std::pair<Comment, std::vector<std::string>>> rows;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.starts_with(".It Li ")) {
        std::string rest = line.substr(7);
        size_t ta = rest.find(" Ta ");
        std::string comment = rest.substr(0, ta);
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"\\&", ""}, {"\\(aq", "'"}, {"\"", ""}}) {
            for (size_t at; (at = comment.find(from)) != std::string::npos;) {
                comment.replace(at, from.size(), to);
            }
        }
        Comment read;
        EXPECT_TRUE(snipcut::readComment(comment, read)) << line;
        std::vector<std::string> names;
        std::istringstream words(rest.substr(ta + 4));
        for (std::string word; words >> word;) {
            names.push_back(word.ends_with(',') ? word.substr(0, word.size() - 1) : word);
        }
        rows.emplace_back(read, names);
    }
    return rows;
}

// Every source the manual's table names is marked in its comment, and cut so: a name a table
// lists wrongly, or that the code spells otherwise, loses its language in silence.
TEST(CommentsFor, MarksEverySourceTheManualNames) {
    auto rows = manualTable(".It Em comment Ta Em sources");
    ASSERT_EQ(rows.size(), 9U) << "the table of sources in the manual";
    for (const auto& [comment, names] : rows) {
        for (std::string name : names) {
            std::replace(name.begin(), name.end(), '*', 'x');
            // An extension stands after a name; a whole name that starts with a dot, alone.
            std::string path = "src/" + (name.starts_with('.') ? "x" + name : name);
            if (commentsFor(path).back() != comment) {
                path = "src/" + name;
            }
            EXPECT_EQ(commentsFor(path), (std::vector<Comment>{{"//", ""}, comment})) << name;
            std::string marker =
                comment.open + " A" + (comment.close.empty() ? "" : " ") + comment.close + "\n";
            std::string source = marker + "x\n" + marker.substr(0, marker.find(" A")) + " B" +
                                 (comment.close.empty() ? "" : " " + comment.close) + "\n";
            EXPECT_EQ(cutExcerpts(source, "A", "B", commentsFor(path)).spans.size(), 1U) << name;
        }
    }
}

// The same for the languages the manual names, as Typst's `lang` gives them.
TEST(CommentsForLanguage, MarksEveryLanguageTheManualNames) {
    auto rows = manualTable(".It Em comment Ta Em languages");
    ASSERT_EQ(rows.size(), 8U) << "the table of languages in the manual";
    for (const auto& [comment, names] : rows) {
        for (const std::string& name : names) {
            EXPECT_EQ(commentsForLanguage(name), (std::vector<Comment>{{"//", ""}, comment}))
                << name;
        }
    }
}

// A listing names its language by an extension or by a name: Typst's raw blocks, Sphinx's.
TEST(CommentsForLanguage, ChoosesByExtensionOrName) {
    // An empty language falls back to "//" alone. An extension is given without its dot, so ".py"
    // falls back too.
    const std::pair<const char*, std::vector<Comment>> cases[] = {
        {"c", {{"//", ""}}},
        {"rust", {{"//", ""}}},
        {"", {{"//", ""}}},
        {"py", {{"//", ""}, {"#", ""}}},
        {"Python", {{"//", ""}, {"#", ""}}},
        {"shell", {{"//", ""}, {"#", ""}}},
        {"SQL", {{"//", ""}, {"--", ""}}},
        {"haskell", {{"//", ""}, {"--", ""}}},
        {"html", {{"//", ""}, {"<!--", "-->"}}},
        {"ocaml", {{"//", ""}, {"(*", "*)"}}},
        {"fortran", {{"//", ""}, {"!", ""}}},
        {"makefile", {{"//", ""}, {"#", ""}}},
        {"py extra", {{"//", ""}}}, // one word or nothing
        {".py", {{"//", ""}}},
    };
    for (const auto& [language, comments] : cases) {
        EXPECT_EQ(commentsForLanguage(language), comments) << language;
    }
}

TEST(ReadComment, TakesALeadOrAnOpeningAndAClose) {
    Comment comment;
    EXPECT_TRUE(snipcut::readComment("#", comment));
    EXPECT_EQ(comment, (Comment{"#", ""}));
    // Blanks around and between the two words are dropped. The object still holds the "#" form
    // here, so both of its parts must be overwritten.
    EXPECT_TRUE(snipcut::readComment(" <!--  --> ", comment));
    EXPECT_EQ(comment, (Comment{"<!--", "-->"}));
    // No word and three words are refused, and so is a line feed, though blanks at the ends are
    // not.
    for (const char* bad : {"", "  ", "a b c", "#\n"}) {
        EXPECT_FALSE(snipcut::readComment(bad, comment)) << bad;
    }
}

// One source per comment form, with CRLF and tabs: each marker line is one comment holding
// just the word, and becomes its own form's elision, indented as it was.
TEST(CutExcerpts, InEveryCommentForm) {
    struct Row {
        const char* name; // the source's, which chooses its comments
        std::string source, start, end;
        std::string text; // code.snippet
        std::string lineno;
    };
    const Row rows[] = {
        {"a.py", "x = 1\n# A\ny = 2  # two\n\t# B\n", "A", "B", "# ...\ny = 2  # two\n\t# ...\n",
         "1"},
        {"a.py", "# A\r\nx\r\n# B\r\n", "A", "B", "# ...\nx\n# ...\n", "0"},
        {"a.py", "// A\nx\n# B\n", "A", "B", "// ...\nx\n# ...\n", "0"},
        {"a.sh", "#A\n# A\nx\n# B \n", "A", "B", "# ...\nx\n# ... \n", "1"},
        {"q.sql", "select '-- A';\n-- A\nselect 1;\n-- B\n", "A", "B",
         "-- ...\nselect 1;\n-- ...\n", "1"},
        {"p.html", "<!-- A\n<!-- A -->\n<p>\n  <!-- B -->\n", "A", "B",
         "<!-- ... -->\n<p>\n  <!-- ... -->\n", "1"},
        {"s.css", "/* A */\na { }\n// B\n", "A", "B", "/* ... */\na { }\n// ...\n", "0"},
        {"s.scss", "// A\n$x: 1;\n/* B */\n", "A", "B", "// ...\n$x: 1;\n/* ... */\n", "0"},
        {"m.ml", "(* A *)\nlet x = 1\n(* B *)\n", "A", "B", "(* ... *)\nlet x = 1\n(* ... *)\n",
         "0"},
        {"k.tex", "% A\n\\x\n% B\n", "A", "B", "% ...\n\\x\n% ...\n", "0"},
        {"r.rb", "# a.*[b]\nx\n# $(c)\n", "a.*[b]", "$(c)", "# ...\nx\n# ...\n", "0"},
        {"c.c", "# A\nx\n# B\n", "A", "B", "", ""},
        // An empty word marks nothing in a block comment, as in a line comment.
        {"p.html", "<!--  -->\nx\n<!-- B -->\n", "", "B", "", ""},
        {"p.html", "<!-- A -->\nx\n<!--  -->\n", "A", "", "<!-- ... -->\nx\n<!--  -->\n", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + testing_helpers::shown(row.source));
        snipcut::Excerpts cut = cutExcerpts(row.source, row.start, row.end, commentsFor(row.name));
        EXPECT_EQ(testing_helpers::shown(cut.text), testing_helpers::shown(row.text));
        EXPECT_EQ(cut.lineno, row.lineno);
    }
}

} // namespace
