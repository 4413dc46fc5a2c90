#include "comments.hpp"
#include "excerpt.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A listing names its language by an extension or by a name: Typst's raw blocks, Sphinx's.
TEST(CommentsForLanguage, ChoosesByExtensionOrName) {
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
    EXPECT_TRUE(snipcut::readComment(" <!--  --> ", comment));
    EXPECT_EQ(comment, (Comment{"<!--", "-->"}));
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
