/*
 * Runs updateDocument on short Markdown documents and checks everything it gives back: the new
 * text, the errors, the warnings and the list of stale blocks. Each test writes a fresh set of
 * marked source files to a temporary directory and passes that directory's path along with the
 * document, whose blocks name their sources relative to it. Tables of documents drive the larger
 * tests, with the expected text or the expected message beside each. Text that was rewritten is
 * mostly fed through updateDocument again, since its own output has to count as current. Where the
 * question is whether a page shows a directive, cmark renders the document and decides.
 */
#include "mdupdate.hpp"

#include "helpers.hpp"

#include <cmark.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using snipcut::updateDocument;
using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

// A source whose excerpt is two lines, one indented and one empty, and one that holds a line
// that would close a backtick fence.
struct Sources {
    // A member is built before the constructor's body runs, so the directory is there when the
    // files are written. Each test makes its own Sources, so what one test writes is not what
    // another reads.
    TempDir dir;
    Sources() {
        // The lines x and y stand outside the markers and must not turn up in a block. The excerpt
        // has an indented line and an empty one because those are the lines that a container's
        // prefix can spoil: the indentation must survive, and the empty line must not gain
        // trailing blanks.
        writeFile(dir / "a.c", "x\n// A\n  one\n\n// B\ny\n");
        // A closing fence may have blanks after it and may be longer than the opening one, so the
        // line of four backticks would close a fence of three or four. A backtick fence around
        // this excerpt therefore has to grow to five, while a tilde fence can stay at three.
        writeFile(dir / "fence.c", "// A\n```\n````  \n// B\n");
        // The marker lines are indented by one tab as well, so dedent has one tab common to the
        // whole excerpt to take off. What is left before x is one tab's width: four blanks with
        // tabsize 4, 64 with tabsize 64, and eight where the row gives no tab size.
        writeFile(dir / "t.c", "\t// A\n\t\tx\n\ty\n\t// B\n");
        // Inside a fence that is itself indented by one blank, this line is written with 1 + 3 = 4
        // blanks, one more than a closing fence may have, so that fence keeps its three backticks.
        writeFile(dir / "three.c", "// A\n   ```\n// B\n"); // closes a fence at the margin only
        // The carriage returns belong to this file's line ends and must not reach a document whose
        // lines end in a plain newline.
        writeFile(dir / "crlf.c", "// A\r\nx\r\n// B\r\n");
        // Blanks separate the source, the start word and the end word, so a path with a blank in
        // it makes the rows quote it or escape the blank.
        std::filesystem::create_directory(dir.path / "sub dir");
        writeFile(dir / "sub dir/b.c", "// A\nb\n// B\n");
        // Parentheses in a file name matter when the directive's title is itself in parentheses:
        // unescaped they stop the title from being read, escaped with backslashes they name this
        // file.
        writeFile(dir / "f(x).c", "// A\nf\n// B\n");
        // The length is given because a string built from the literal alone would end at the NUL.
        // The 14 bytes are five for each marker line and four for the line between them: x, the
        // NUL, y and the newline.
        writeFile(dir / "nul.c", std::string("// A\nx\0y\n// B\n", 14));
        // This carriage return is not part of a line end in the source, but Markdown takes a lone
        // one as a line end. Written into a block it would split the line in two, so the excerpt
        // is refused.
        writeFile(dir / "cr.c", "// A\nx\ry\n// B\n");
        writeFile(dir / "a.py", "import sys\n# A\nprint(1)\n# B\n");
        // The marks open with two hyphens, and the rows that use this file say so with comment=,
        // in the block's attributes or among the directive's words.
        writeFile(dir / "q.txt", "-- A\nselect 1;\n-- B\n");
        // There is no end marker, so the excerpt runs to the end of the file. With strict set,
        // that becomes an error.
        writeFile(dir / "open.c", "// A\nx\n");
        // Two pairs of words that share their end word; a Python source marked both ways.
        writeFile(dir / "ends.c", "// S1\none\n// E\n// S2\ntwo\n// E\n");
        writeFile(dir / "both.py", "// A\nfirst\n// B\n# A\nsecond\n# B\n");
    }
};

// What the excerpt of a.c from A to B looks like in a fence at the margin: each marker line
// becomes a comment with three dots, and the two lines between are copied as they are. Rows with
// an indented fence or a container spell the text out instead, because each line then has a
// prefix.
const std::string cut = "// ...\n  one\n\n// ...\n";

// The meaning of `after` depends on the table. It is the whole expected document where blocks are
// filled, and the expected error, as line number, colon and message, where they are refused.
struct Row {
    const char* name;
    std::string before, after;
};

// The expected text is compared as a whole, so the row also fails if a line outside the block, a
// fence's spelling or a line end changes. Only the fence's length may differ, and just where the
// excerpt would otherwise close it.
TEST(UpdateDocument, FillsEachBlockAndChangesNothingElse) {
    Sources sources;
    const Row rows[] = {
        {"backticks", "t\n```c snipcut=\"a.c A B\"\n```\nu\n",
         "t\n```c snipcut=\"a.c A B\"\n" + cut + "```\nu\n"},
        {"tildes, Pandoc's form, stale text", "~~~~ {.c snipcut=\"a.c A B\"}\nold\n~~~~~\n",
         "~~~~ {.c snipcut=\"a.c A B\"}\n" + cut + "~~~~~\n"},
        {"indented fence", "   ```c snipcut=\"a.c A B\"\n   ```\n",
         "   ```c snipcut=\"a.c A B\"\n   // ...\n     one\n\n   // ...\n   ```\n"},
        {"list item", "- item\n\n  ```c snipcut=\"a.c A B\"\n  ```\n- next\n",
         "- item\n\n  ```c snipcut=\"a.c A B\"\n  // ...\n    one\n\n  // ...\n  ```\n- next\n"},
        {"block quote", "> q\n> ```c snipcut=\"a.c A B\"\n> ```\n",
         "> q\n> ```c snipcut=\"a.c A B\"\n> // ...\n>   one\n>\n> // ...\n> ```\n"},
        {"list in a block quote", "> - ```c snipcut=\"a.c A B\"\n>   ```\n",
         "> - ```c snipcut=\"a.c A B\"\n>   // ...\n>     one\n>\n>   // ...\n>   ```\n"},
        {"two pairs of one source with one end word",
         "```c snipcut=\"ends.c S1 E\"\n```\n```c snipcut=\"ends.c S2 E\"\n```\n",
         "```c snipcut=\"ends.c S1 E\"\n// ...\none\n// ...\n```\n"
         "```c snipcut=\"ends.c S2 E\"\n// ...\ntwo\n// ...\n```\n"},
        {"a Python source marked in // and in #", "```py snipcut=\"both.py A B\"\n```\n",
         "```py snipcut=\"both.py A B\"\n// ...\nfirst\n// ...\n# ...\nsecond\n# ...\n```\n"},
        // The marks as the fence line writes them, and a blank where content needs one.
        {"block quotes written together", ">>```c snipcut=\"a.c A B\"\n>>```\n",
         ">>```c snipcut=\"a.c A B\"\n>> // ...\n>>   one\n>>\n>> // ...\n>>```\n"},
        {"a list item right after its >", ">- ```c snipcut=\"a.c A B\"\n>   ```\n",
         ">- ```c snipcut=\"a.c A B\"\n>   // ...\n>     one\n>\n>   // ...\n>   ```\n"},
        {"a quote indented, in a quote", "> > q\n>  > ```c snipcut=\"a.c A B\"\n>  > ```\n",
         "> > q\n>  > ```c snipcut=\"a.c A B\"\n>  > // ...\n>  >   one\n>  >\n>  > // ...\n>  > "
         "```\n"},
        {"CRLF", "t\r\n```c snipcut=\"a.c A B\"\r\n```\r\n",
         "t\r\n```c snipcut=\"a.c A B\"\r\n// ...\r\n  one\r\n\r\n// ...\r\n```\r\n"},
        {"a fence-like line makes the fence longer", "```c snipcut=\"fence.c A B\"\n```\n",
         "`````c snipcut=\"fence.c A B\"\n// ...\n```\n````  \n// ...\n`````\n"},
        {"but not a tilde fence's", "~~~ snipcut=\"fence.c A B\"\n~~~\n",
         "~~~ snipcut=\"fence.c A B\"\n// ...\n```\n````  \n// ...\n~~~\n"},
        {"a quoted path with blanks", "```c snipcut=\"'sub dir/b.c' A B\"\n```\n",
         "```c snipcut=\"'sub dir/b.c' A B\"\n// ...\nb\n// ...\n```\n"},
        {"a directive on the line before, which renderers hide",
         "t\n\n[//]: # (snipcut a.c A B)\n```c\n```\nu\n",
         "t\n\n[//]: # (snipcut a.c A B)\n```c\n" + cut + "```\nu\n"},
        {"a label with a blank", "[//my loop]: # (snipcut a.c A B)\n```c\n```\n",
         "[//my loop]: # (snipcut a.c A B)\n```c\n" + cut + "```\n"},
        // The title as CommonMark reads it: references resolved.
        {"an entity and a numeric reference in the title",
         "[//]: # (snipcut a&#46;c A &#x42;)\n```c\n```\n",
         "[//]: # (snipcut a&#46;c A &#x42;)\n```c\n" + cut + "```\n"},
        {"a named entity, in quotes", "[//]: # \"snipcut &#97;&period;c A B\"\n```c\n```\n",
         "[//]: # \"snipcut &#97;&period;c A B\"\n```c\n" + cut + "```\n"},
        {"a directive first in the file, a quoted word, tildes",
         "[//]: #  (snipcut  'sub dir/b.c' A B )  \n~~~\nold\n~~~\n",
         "[//]: #  (snipcut  'sub dir/b.c' A B )  \n~~~\n// ...\nb\n// ...\n~~~\n"},
        {"a directive in a block quote", "> q\n>\n> [//]: # (snipcut a.c A B)\n> ```c\n> ```\n",
         "> q\n>\n> [//]: # (snipcut a.c A B)\n> ```c\n> // ...\n>   one\n>\n> // ...\n> ```\n"},
        {"dedent, tabsize and markers as attributes",
         "```c snipcut=\"t.c A B\" dedent markers=\"false\" tabsize=\"4\"\n```\n",
         "```c snipcut=\"t.c A B\" dedent markers=\"false\" tabsize=\"4\"\n    x\ny\n```\n"},
        {"unquoted values, the largest tab size, an escaped first letter",
         "```c snipcut=\"t.c \\A B\" dedent markers=false tabsize=64\n```\n",
         "```c snipcut=\"t.c \\A B\" dedent markers=false tabsize=64\n" + std::string(64, ' ') +
             "x\ny\n```\n"},
        {"and as the directive's further words",
         "[//]: # (snipcut t.c A B dedent tabsize=4)\n```c\n```\n",
         "[//]: # (snipcut t.c A B dedent tabsize=4)\n```c\n// ...\n    x\ny\n// ...\n```\n"},
        {"snipcut= inside another attribute's value is no directive",
         "```{.c title=\"run snipcut='x.c Q R'\" snipcut=\"a.c A B\"}\n```\n",
         "```{.c title=\"run snipcut='x.c Q R'\" snipcut=\"a.c A B\"}\n" + cut + "```\n"},
        {"a closing fence indented otherwise than the opening one",
         " ```c snipcut=\"a.c A B\"\n```\n\n```c snipcut=\"a.c A B\"\n   ```\n",
         " ```c snipcut=\"a.c A B\"\n // ...\n   one\n\n // ...\n```\n\n```c snipcut=\"a.c A "
         "B\"\n" +
             cut + "   ```\n"},
        {"and a current twin after it, which proves nothing of the first",
         " ```c snipcut=\"a.c A B\"\n```\n\n```c snipcut=\"a.c A B\"\n" + cut + "```\n",
         " ```c snipcut=\"a.c A B\"\n // ...\n   one\n\n // ...\n```\n\n```c snipcut=\"a.c A "
         "B\"\n" +
             cut + "```\n"},
        {"> without its blank", ">```c snipcut=\"a.c A B\"\n>```\n",
         ">```c snipcut=\"a.c A B\"\n> // ...\n>   one\n>\n> // ...\n>```\n"},
        {"a tab after >, half of it the fence's indentation, which cmark counts as one blank",
         ">\t```c snipcut=\"a.c A B\"\n>\t```\n",
         ">\t```c snipcut=\"a.c A B\"\n>  // ...\n>    one\n>\n>  // ...\n>\t```\n"},
        {"a tab after a list marker", "-\t```c snipcut=\"a.c A B\"\n\t```\n",
         "-\t```c snipcut=\"a.c A B\"\n    // ...\n      one\n\n    // ...\n\t```\n"},
        {"an ordered item in a block quote in an item",
         "- > 10) ```c snipcut=\"a.c A B\"\n  >     ```\n",
         "- > 10) ```c snipcut=\"a.c A B\"\n  >     // ...\n  >       one\n  >\n  >     // ...\n"
         "  >     ```\n"},
        {"lone CR line ends", "t\r```c snipcut=\"a.c A B\"\r```\r",
         "t\r```c snipcut=\"a.c A B\"\r// ...\r  one\r\r// ...\r```\r"},
        {"a source's CRLF line ends become the document's", "```c snipcut=\"crlf.c A B\"\n```\n",
         "```c snipcut=\"crlf.c A B\"\n// ...\nx\n// ...\n```\n"},
        {"a fence-like line that the indentation keeps from closing",
         " ```c snipcut=\"three.c A B\"\n ```\n",
         " ```c snipcut=\"three.c A B\"\n // ...\n    ```\n // ...\n ```\n"},
        // The column edges of containers: a quote indented three blanks, four blanks after a
        // list marker (the most that leaves the fence the item's content).
        {"a block quote indented three blanks", "   > ```c snipcut=\"a.c A B\"\n   > ```\n",
         "   > ```c snipcut=\"a.c A B\"\n   > // ...\n   >   one\n   >\n   > // ...\n   > ```\n"},
        {"four blanks after a list marker", "-    ```c snipcut=\"a.c A B\"\n     ```\n",
         "-    ```c snipcut=\"a.c A B\"\n     // ...\n       one\n\n     // ...\n     ```\n"},
        {"four blanks after an ordered marker, in a quote",
         "> 1.    ```c snipcut=\"a.c A B\"\n>       ```\n",
         "> 1.    ```c snipcut=\"a.c A B\"\n>       // ...\n>         one\n>\n>       // ...\n"
         ">       ```\n"},
        // A source's language chooses the comment that marks beside //, unless comment= does.
        {"a Python source's # markers", "```python snipcut=\"a.py A B\"\n```\n",
         "```python snipcut=\"a.py A B\"\n# ...\nprint(1)\n# ...\n```\n"},
        {"a comment given as an attribute", "```sql snipcut=\"q.txt A B\" comment=\"--\"\n```\n",
         "```sql snipcut=\"q.txt A B\" comment=\"--\"\n-- ...\nselect 1;\n-- ...\n```\n"},
        {"and as the directive's word", "[//]: # (snipcut q.txt A B comment=--)\n```sql\n```\n",
         "[//]: # (snipcut q.txt A B comment=--)\n```sql\n-- ...\nselect 1;\n-- ...\n```\n"},
        // A value says yes unless it is false, no or 0.
        {"line ranges of the excerpt, each line once and in order",
         "[//]: # (snipcut t.c A B linerange=2,1,2 markers=no)\n```c\n```\n",
         "[//]: # (snipcut t.c A B linerange=2,1,2 markers=no)\n```c\n\t\tx\n\ty\n```\n"},
        {"firstline and lastline as attributes",
         "```c snipcut=\"t.c A B\" firstline=2 lastline=3\n```\n",
         "```c snipcut=\"t.c A B\" firstline=2 lastline=3\n\t\tx\n\ty\n```\n"},
        {"dedent=true is on", "```c snipcut=\"t.c A B\" dedent=true\n```\n",
         "```c snipcut=\"t.c A B\" dedent=true\n// ...\n        x\ny\n// ...\n```\n"},
        {"dedent=no is off", "```c snipcut=\"t.c A B\" dedent=no\n```\n",
         "```c snipcut=\"t.c A B\" dedent=no\n\t// ...\n\t\tx\n\ty\n\t// ...\n```\n"},
        {"dedent=0 and markers=no", "```c snipcut=\"t.c A B\" dedent=\"0\" markers=no\n```\n",
         "```c snipcut=\"t.c A B\" dedent=\"0\" markers=no\n\t\tx\n\ty\n```\n"},
        {"the directive's dedent=yes and markers=0",
         "[//]: # (snipcut t.c A B dedent=yes markers=0)\n```c\n```\n",
         "[//]: # (snipcut t.c A B dedent=yes markers=0)\n```c\n        x\ny\n```\n"},
        {"an escaped blank and quotes in the value", "```c snipcut=\"sub\\ dir/b.c 'A' B\"\n```\n",
         "```c snipcut=\"sub\\ dir/b.c 'A' B\"\n// ...\nb\n// ...\n```\n"},
        {"several blocks for one source",
         "```c snipcut=\"a.c A B\"\n```\n\n```c snipcut=\"a.c A B\"\n```\n",
         "```c snipcut=\"a.c A B\"\n" + cut + "```\n\n```c snipcut=\"a.c A B\"\n" + cut + "```\n"},
    };
    // Rows are checked with EXPECT, not ASSERT, so one that fails leaves the rest to run, and the
    // row's name in each message tells which it was.
    for (const Row& row : rows) {
        snipcut::Updated done = updateDocument(row.before, sources.dir.path.string());
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(done.errors.empty()) << row.name << ": " << done.errors.front().message;
        EXPECT_EQ(done.text, row.after) << row.name;
        EXPECT_TRUE(done.rewritten) << row.name;
        // A block that gets new text must also be listed as stale, so a caller can learn what was
        // out of date without comparing the two texts.
        EXPECT_FALSE(done.stale.empty()) << row.name;
        // The output is read back as input. If a prefix, an indentation or a fence length were
        // written otherwise than it is read, the block would seem stale again and each run would
        // change the document once more.
        snipcut::Updated again = updateDocument(done.text, sources.dir.path.string());
        EXPECT_FALSE(again.rewritten) << row.name << ": a second run";
        EXPECT_TRUE(again.stale.empty()) << row.name << ": a second run";
    }
}

// These documents must pass in silence. Most of them hold something that looks like a named block
// or a directive but is not one by CommonMark's rules or by the attribute syntax. One does name an
// excerpt and is up to date already.
TEST(UpdateDocument, LeavesWhatNamesNoExcerpt) {
    Sources sources;
    // Several entries sit one step past a limit that another table tests from the inside. After a
    // hyphen and five blanks the item's content starts at column 2, and the four blanks left over
    // make indented code; with four blanks the fence is still the item's content. An ordered list
    // marker takes at most nine digits, so the line with ten is a paragraph.
    const char* untouched[] = {
        "    ```c snipcut=\"a.c A B\"\n    ```\n",                  // indented code
        "<div>\n```c snipcut=\"a.c A B\"\n```\n</div>\n",           // an HTML block
        "````\n```c snipcut=\"a.c A B\"\n```\n````\n",              // inside another fence
        "```c nosnipcut=\"a.c A B\"\nkept\n```\n",                  // another attribute
        "```c\nsnipcut=\"a.c A B\"\n```\n",                         // content, not info
        "[//]: # (a comment)\n```c\nkept\n```\n",                   // another comment
        "[//]: # (snipcutter a.c A B)\n```c\nkept\n```\n",          // another word
        "[//]: # (comment a.c A B)\n```c\nkept\n```\n",             // a comment's words
        "[/x/]: # (snipcut a.c A B)\n```c\nkept\n```\n",            // another label
        "```{.c title=\"snipcut='a.c A B'\"}\nkept\n```\n",         // inside a value
        "```c snipcut=\"a.c A B\"\n// ...\n  one\n\n// ...\n```\n", // current already
        "    > ```c snipcut=\"a.c A B\"\n    > ```\n",              // a quote indented four
        "-     ```c snipcut=\"a.c A B\"\n      ```\n",              // five blanks: code
        // Directives that HTML hides: in a comment, a script, a style, a tag's attribute.
        "<!--\n[//]: # (snipcut a.c A B)\n```c\n```\n-->\n",
        "<div>\n<!-- old:\n[//]: # (snipcut a.c A B)\n-->\n</div>\n",
        "<script>\n[//]: # (snipcut a.c A B)\n</script>\n",
        "<STYLE>\n[//]: # (snipcut a.c A B)\n</STYLE>\n",
        "<div title=\"a\n[//]: # (snipcut a.c A B)\n\">\n</div>\n",
        "<?php\n[//]: # (snipcut a.c A B)\n?>\n",
        "<![CDATA[ a > b\n[//]: # (snipcut a.c A B)\n]]>\n", // a > that ends no CDATA
        // Ten digits make no list item: a paragraph's text, which only starts with a number.
        "1234567890. [//]: # (snipcut a.c A B)\n",
    };
    for (std::string doc : untouched) {
        snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
        // This alone would not do: a document with an error is not rewritten either, and a stale
        // block can stand beside that error. The two checks after it rule both out.
        EXPECT_FALSE(done.rewritten);
        EXPECT_TRUE(done.stale.empty()) << doc;
        EXPECT_TRUE(done.errors.empty()) << doc;
    }
}

// A directive that renderers show, as code or as a paragraph's text, is no directive: what
// the page shows names nothing.
TEST(UpdateDocument, ADirectiveShownIsNone) {
    Sources sources;
    // In the second document a code span opens on the line before and closes after the directive,
    // so the directive's text is code within a paragraph. A directive that merely follows text is
    // an error in the next test; one inside a code span is taken as an example and passes without
    // a word.
    for (const char* doc : {"````md\n[//]: # (snipcut a.c A B)\n````\n",
                            "Use `\n[//]: # (snipcut a.c A B)\n` so.\n"}) {
        snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
        EXPECT_TRUE(done.errors.empty()) << doc << done.errors.front().message;
        EXPECT_FALSE(done.rewritten);
    }
}

TEST(UpdateDocument, NamesEachErrorByLineAndChangesNothing) {
    Sources sources;
    // The line is always 2 because each row that expects this message starts with an empty line
    // and then the directive. Of two directives above one block it is the upper one that is left
    // over, since the lower one takes the block.
    const std::string orphan = "2: [//]: # (snipcut ...): names no fenced code block: only blank "
                               "lines may stand between it and its block, and a block takes one "
                               "directive";
    // The line is that of the label, even where the title follows one or two lines further down.
    const std::string unreadable =
        "2: [//]: # (snipcut ...): its title does not read as CommonMark reads one, so renderers "
        "show the line: escape ( and ) in a title in parentheses, \\( and \\), or write it in "
        "quotes";
    const Row rows[] = {
        {"unclosed quote", "t\n\n```c snipcut=\"'a.c A B\"\n```\n",
         "3: snipcut=\"'a.c A B\": the quote ' is never closed"},
        {"two words", "```c snipcut=\"a.c A\"\n```\n",
         "1: snipcut=\"a.c A\": expected snipcut=\"SOURCE START END\", found 2 words"},
        {"no closing fence", "```c snipcut=\"a.c A B\"\nx\n", "1: the block has no closing fence"},
        {"unclosed in a list item", "- ```c snipcut=\"a.c A B\"\n  x\n- y\n",
         "1: the block has no closing fence"},
        {"ended by its block quote, though a fence follows",
         "> ```c snipcut=\"a.c A B\"\n> // ...\n>   one\n>\n> // ...\n```\n",
         "1: the block has no closing fence"},
        {"missing source", "```c snipcut=\"nosuch.c A B\"\n```\n",
         "1: open " + (sources.dir / "nosuch.c") + ": no such file or directory"},
        {"no excerpt", "```c snipcut=\"a.c X Y\"\n```\n",
         "1: no excerpt between // X and // Y in a.c"},
        {"a directive line after text", "\ntext\n[//]: # (snipcut a.c A B)\n```c\n```\n",
         "3: [//]: # (snipcut ...): renderers show it, as text of the paragraph before it: put a "
         "blank line between them"},
        {"a title whose parentheses do not read", "\n[//]: # (snipcut f(x).c A B)\n```c\n```\n",
         "2: [//]: # (snipcut ...): its title does not read as CommonMark reads one, so renderers "
         "show the line: escape ( and ) in a title in parentheses, \\( and \\), or write it in "
         "quotes"},
        {"a directive in an HTML block", "\n<div>\n[//]: # (snipcut a.c A B)\n```c\n```\n</div>\n",
         "3: [//]: # (snipcut ...): renderers show it, as text of the HTML block it stands in: "
         "give "
         "it a blank line before it and its fenced block right after it"},
        {"a directive after an HTML comment's end, in its block",
         "\n<div><!--\n-->\n[//]: # (snipcut a.c A B)\n\n```c\n```\n",
         "4: [//]: # (snipcut ...): renderers show it, as text of the HTML block it stands in: put "
         "a blank line before it"},
        {"a directive whose label lacks its colon", "\n[//] # (snipcut a.c A B)\n```c\n```\n",
         "2: [//] # (snipcut ...): renderers show it, as text: a directive's label takes a colon "
         "after it, [//]: # (snipcut SOURCE START END)"},
        {"a directive indented as code", "\nt\n\n    [//]: # (snipcut a.c A B)\n\n```c\n```\n",
         "4: [//]: # (snipcut ...): renderers show it, as indented code: indent it less than four "
         "columns"},
        // A directive that renderers hide and that names no block.
        {"a directive before a paragraph", "\n[//]: # (snipcut a.c A B)\ntext\n", orphan},
        {"a directive before indented code", "\n[//]: # (snipcut a.c A B)\n\n    ```c\n    ```\n",
         orphan},
        {"a directive at the end", "\n[//]: # (snipcut a.c A B)\n", orphan},
        {"a directive over two lines before a paragraph", "\n[//]: #\n(snipcut a.c A B)\ntext\n",
         orphan},
        {"a directive before a setext underline", "\n[//]: # (snipcut a.c A B)\n===\n", orphan},
        {"a directive whose title does not read, named by no block",
         "\n[//]: # (snipcut f(x).c A B)\n\ntext\n", unreadable},
        {"the same over two lines, before a block", "\n[//]: #\n  (snipcut a(.c A B)\n```c\n```\n",
         unreadable},
        {"over three lines, in a block quote", "\n> [//]:\n> #\n> (snipcut a(.c A B)\n\ntext\n",
         unreadable},
        {"two directives above one block",
         "\n[//a]: # (snipcut a.c A B)\n[//b]: # (snipcut a.c A B)\n```c\n```\n", orphan},
        {"a block named twice", "\n[//]: # (snipcut a.c A B)\n```c snipcut=\"a.c A B\"\n```\n",
         "3: the block is named twice: by the line before it and by snipcut="},
        {"a malformed directive line", "\n[//]: # (snipcut a.c A)\n```c\n```\n",
         "3: [//]: # (snipcut a.c A): expected (snipcut SOURCE START END [SETTING...]), found 2 "
         "words"},
        {"a comment that is none", "```python snipcut=\"a.py A B\" comment=\"a b c\"\n```\n",
         "1: snipcut=\"a.py A B\": comment takes LEAD or 'OPEN CLOSE', not 'a b c'"},
        {"no excerpt, named in the source's own comment", "```python snipcut=\"a.py X Y\"\n```\n",
         "1: no excerpt between # X and # Y in a.py"},
        {"an unknown word in the directive line", "\n[//]: # (snipcut a.c A B indent)\n```c\n```\n",
         "3: [//]: # (snipcut a.c A B indent): unknown setting 'indent': the settings are dedent, "
         "tabsize, markers, strict, comment, firstline, lastline, linerange, numbers, "
         "encoding"},
        {"a switch spelt as no switch is", "```c snipcut=\"a.c A B\" dedent=maybe\n```\n",
         "1: snipcut=\"a.c A B\": dedent takes a number of columns, or yes or no (true or false, "
         "on or off), not "
         "'maybe'"},
        {"a range that runs backwards", "\n[//]: # (snipcut a.c A B linerange=3-2)\n```c\n```\n",
         "3: [//]: # (snipcut a.c A B linerange=3-2): linerange=3-2: '3-2' runs backwards"},
        {"a range past every excerpt's end", "```c snipcut=\"a.c A B\" firstline=9\n```\n",
         "1: firstline=9: line 9 is past the end of every excerpt, the longest of which has 4 "
         "lines"},
        {"strict in the block", "```c snipcut=\"open.c A B\" strict\n```\n",
         "1: no end marker // B follows the excerpt of open.c that starts at its line 1: it runs "
         "to the end of the file"},
        {"an excerpt with a NUL byte", "```c snipcut=\"nul.c A B\"\n```\n",
         "1: the excerpt holds a NUL byte, which no code block can hold"},
        {"an excerpt with a carriage return in a line", "```c snipcut=\"cr.c A B\"\n```\n",
         "1: the excerpt holds a carriage return within a line, which no code block can hold"},
        {"a bad tab size", "```c snipcut=\"a.c A B\" tabsize=\"0\"\n```\n",
         "1: snipcut=\"a.c A B\": tabsize takes a number from 1 to 64, not '0'"},
        {"a tab size too large", "```c snipcut=\"a.c A B\" tabsize=65\n```\n",
         "1: snipcut=\"a.c A B\": tabsize takes a number from 1 to 64, not '65'"},
        {"a backslash last in a quoted value", "```c snipcut=\"a.c A B\\\n```\n",
         "1: snipcut=\"a.c A B\\\": the quote \" of snipcut= is never closed"},
    };
    for (const Row& row : rows) {
        // A block that is fine comes first: it stays as it is too.
        std::string doc = "```c snipcut=\"a.c A B\"\n```\n" + row.before;
        snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
        // The next check reads the first error, so this has to stop the test when there is none.
        // It also stops the rows that would have come after.
        ASSERT_EQ(done.errors.size(), 1u) << row.name;
        EXPECT_EQ(std::to_string(done.errors[0].line - 2) + ": " + done.errors[0].message,
                  row.after)
            << row.name;
        // The block in front is stale and could be filled, so this shows that one error anywhere
        // keeps the whole document as it was, not just the faulty block.
        EXPECT_FALSE(done.rewritten) << row.name;
    }
}

// Whether cmark shows the directive's text, rendered alone.
bool cmarkShowsDirective(const std::string& doc) {
    // cmark allocates the rendered page with malloc and leaves it to the caller, so free is the
    // deleter.
    std::unique_ptr<char, decltype(&free)> html(
        cmark_markdown_to_html(doc.data(), doc.size(), CMARK_OPT_DEFAULT), free);
    // A link reference definition renders to nothing, so the word turns up only if cmark took the
    // line for text or code. A snipcut= attribute in a fence's info string does not count as
    // shown, because cmark puts just the first word of that string into the page. The excerpts
    // used with this check must not hold the word themselves.
    return std::string_view(html.get()).find("snipcut") != std::string_view::npos;
}

// A directive line is one where cmark reads a link reference definition before the block, with
// blank lines between or none, in any container, with any form of title: the block is filled.
// Where cmark shows the line, the block is not, and an error says why. Each row is judged
// against cmark itself.
TEST(UpdateDocument, ReadsTheDirectiveAsCommonMarkDoes) {
    Sources sources;
    // `hidden` is the one expectation for both programs. True means that cmark shows nothing of
    // the directive and the block is filled. False means that cmark shows it and updateDocument
    // answers with one error and fills nothing.
    struct Placement {
        const char* name;
        std::string doc;
        bool hidden;
    };
    // The text ends with its newline, so a row can put a container's marks before it but must
    // write them again before the lines that follow. That is why the rows in containers spell out
    // their own fences and the others use `fence`.
    const std::string directive = "[//]: # (snipcut a.c A B)\n";
    const std::string fence = "```c\n```\n";
    // The fence below a list marker has to be indented to the item's content. The marker with nine
    // digits shows how far that goes: nine digits, a dot and a blank make 11 columns, so the fence
    // needs 11 blanks to stand in the same item as its directive.
    const Placement rows[] = {
        {"after an ATX heading", "# H\n" + directive + fence, true},
        {"after a setext heading", "H\n===\n" + directive + fence, true},
        {"after a thematic break", "t\n\n***\n" + directive + fence, true},
        {"after a closing fence", "```\nx\n```\n" + directive + fence, true},
        {"after a one-line HTML comment", "<!-- c -->\n" + directive + fence, true},
        {"after another link reference definition", "[a]: /u\n" + directive + fence, true},
        {"in a block quote after a paragraph", "p\n> " + directive + "> ```c\n> ```\n", true},
        {"first in a list item", "- " + directive + "  ```c\n  ```\n", true},
        {"first in an ordered item", "1. " + directive + "   ```c\n   ```\n", true},
        {"first in an item in a block quote", "> - " + directive + ">   ```c\n>   ```\n", true},
        {"a blank line between, as markdownlint --fix puts it", directive + "\n" + fence, true},
        {"a title in double quotes and a blank line, as Prettier writes it",
         "[//]: # \"snipcut a.c A B\"\n\n" + fence, true},
        {"a title in single quotes", "[//]: # 'snipcut a.c A B'\n" + fence, true},
        {"escaped parentheses in a title in them", "[//]: # (snipcut f\\(x\\).c A B)\n" + fence,
         true},
        {"after a byte order mark", "\xEF\xBB\xBF" + directive + fence, true},
        {"after a byte order mark, in a block quote",
         "\xEF\xBB\xBF> " + directive + "> ```c\n> ```\n", true},
        {"a snipcut= block after a byte order mark", "\xEF\xBB\xBF```c snipcut=\"a.c A B\"\n```\n",
         true},
        {"a label of its own", "[//loop]: # (snipcut a.c A B)\n" + fence, true},
        {"the title on a line of its own", "[//]: #\n(snipcut a.c A B)\n" + fence, true},
        {"so, with CRLF line ends", "[//]: #\r\n(snipcut a.c A B)\r\n```c\r\n```\r\n", true},
        {"so, with lone CRs", "[//]: #\r(snipcut a.c A B)\r```c\r```\r", true},
        {"spread over three lines, after another definition",
         "[a]: /u\n[//]:\n<#>\n\"snipcut a.c A B\"\n" + fence, true},
        {"and the destination too, in a block quote",
         "> [//]:\n> <#>\n> \"snipcut a.c A B\"\n> ```c\n> ```\n", true},
        // The directive's edges: tabs, escapes, labels, list markers, quote marks.
        {"a tab between # and the title", "[//]: #\t(snipcut a.c A B)\n" + fence, true},
        {"a tab after the title", "[//]: # (snipcut a.c A B)\t\n" + fence, true},
        {"an escaped punctuation mark in the title", "[//]: # (snipcut a\\.c A B)\n" + fence, true},
        {"an escaped closing parenthesis", "[//]: # (snipcut a.c A B\\))\n" + fence, true},
        {"a label without its colon", "[//] # (snipcut a.c A B)\n" + fence, false},
        {"first in an item numbered 9", "9. " + directive + "   ```c\n   ```\n", true},
        {"first in an item numbered with )", "1) " + directive + "   ```c\n   ```\n", true},
        {"first in an item numbered with nine digits",
         "123456789. " + directive + "           ```c\n           ```\n", true},
        {"a > without a blank", ">" + directive + ">```c\n>```\n", true},
        {"after text", "p\n" + directive + fence, false},
        {"after text in a list item", "- p\n  " + directive + "  ```c\n  ```\n", false},
        {"parentheses unescaped in a title in them", "[//]: # (snipcut f(x).c A B)\n" + fence,
         false},
        {"indented four columns after a blank line", "p\n\n    " + directive + "\n" + fence, false},
    };
    for (const Placement& row : rows) {
        SCOPED_TRACE(row.name);
        // The row is tested against cmark before updateDocument is. A failure here means that the
        // expectation is wrong, or that this cmark reads the line otherwise, and not that
        // updateDocument is at fault.
        EXPECT_EQ(!cmarkShowsDirective(row.doc), row.hidden) << "cmark disagrees with the row";
        snipcut::Updated done = updateDocument(row.doc, sources.dir.path.string());
        // Both counts are needed. Together they rule out a shown directive that is passed over in
        // silence, and a hidden one that is accepted without its block being found stale.
        EXPECT_EQ(done.errors.size(), row.hidden ? 0u : 1u) << row.doc;
        EXPECT_EQ(done.stale.size(), row.hidden ? 1u : 0u) << row.doc;
        if (row.hidden) {
            // Filling the block must not turn the directive into visible text, so the new document
            // goes to cmark too.
            EXPECT_FALSE(cmarkShowsDirective(done.text)) << done.text;
            EXPECT_EQ(updateDocument(done.text, sources.dir.path.string()).stale.size(), 0u)
                << "a second run";
        }
    }
}

// The pages that Prettier and markdownlint --fix make of directive lines, kept as they made
// them, name their blocks as the page its writer wrote does.
TEST(UpdateDocument, FillsWhatFormattersWrite) {
    Sources sources;
    for (const char* page : {"written.md", "prettier.md", "markdownlint.md"}) {
        SCOPED_TRACE(page);
        // A page that cannot be read becomes a short text without a directive. The test then fails
        // at the count of stale blocks, with the page's name in the trace, instead of failing on
        // an absent value.
        std::string doc = testing_helpers::readFile(std::string(SNIPCUT_FORMATTERS) + "/" + page)
                              .value_or("(absent)");
        snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
        EXPECT_TRUE(done.errors.empty()) << done.errors.front().message;
        EXPECT_EQ(done.stale.size(), 3u);
        EXPECT_FALSE(cmarkShowsDirective(done.text)) << done.text;
        // Counts the line ends that filling adds. Three blocks gaining four lines each make 12,
        // and for prettier.md the gain is three fewer, 9. A line lost or added outside the blocks
        // would show here, though the checks above would pass.
        EXPECT_EQ(std::count(done.text.begin(), done.text.end(), '\n') -
                      std::count(doc.begin(), doc.end(), '\n'),
                  3 * 4 - (std::string_view(page) == "prettier.md" ? 3 : 0))
            << done.text;
    }
}

// A tab after a > before a fence: renderers read the block's indentation two ways, and a
// warning says so, whether or not the block is current; a tab elsewhere is no matter.
TEST(UpdateDocument, WarnsOfATabAfterAQuoteMark) {
    // The tab after the quote mark runs from column 1 to column 4. Of its three columns the quote
    // takes one, which leaves two for the fence's indentation, but cmark counts one. Content
    // written to suit cmark therefore looks one column short to a reader that counts two.
    Sources sources;
    const std::string tab = "a tab follows a > before the fence: cmark, and so snipcut-md, reads "
                            "the block's indentation one column otherwise than pandoc, markdown-it "
                            "and others do, which show its lines one column short: write blanks";
    // The list is empty where no warning may come: with blanks after the quote mark, with a tab
    // after a list marker instead, and with a tab before a fence that names no excerpt.
    const std::pair<std::string, std::vector<std::string>> rows[] = {
        {">\t```c snipcut=\"a.c A B\"\n>\t```\n", {"1: " + tab}},
        {"> >\t```c snipcut=\"a.c A B\"\n> >\t```\n", {"1: " + tab}},
        {"t\n\n> - ```c snipcut=\"a.c A B\"\n>   ```\n", {}},
        {"-\t```c snipcut=\"a.c A B\"\n    ```\n", {}},
        {">\t```c\n>\t```\n", {}}, // no block of snipcut's
    };
    for (const auto& [doc, warnings] : rows) {
        snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
        // The tab is a warning and no error, so it does not keep the block from being filled.
        EXPECT_TRUE(done.errors.empty()) << doc;
        std::vector<std::string> said;
        for (const snipcut::BlockError& warning : done.warnings) {
            said.push_back(std::to_string(warning.line) + ": " + warning.message);
        }
        // Line and message are joined and the lists compared whole, so a failure prints every
        // warning given, and a surplus one fails as a missing one does.
        EXPECT_EQ(said, warnings) << doc;
        // The text is passed on only when something was rewritten, which leaves out the block that
        // names no excerpt. On this second run the block is current, and the warning has to come
        // all the same.
        if (done.rewritten) {
            EXPECT_EQ(updateDocument(done.text, sources.dir.path.string()).warnings.size(),
                      warnings.size())
                << "current, it still warns: " << done.text;
        }
    }
}

// Every failure of every block is named in one run, a block that cannot be written and what
// its excerpt lacks alike.
TEST(UpdateDocument, NamesEveryFailureAtOnce) {
    Sources sources;
    std::string doc = "```c snipcut=\"nosuch.c A B\"\n```\n\n```c snipcut=\"nul.c A B\"\n```\n\n"
                      "```c snipcut=\"a.c X Y\"\nx\n";
    snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
    std::vector<std::string> said;
    for (const snipcut::BlockError& error : done.errors) {
        said.push_back(std::to_string(error.line) + ": " + error.message);
    }
    // The order is part of the expectation: by line, and within the third block the missing fence
    // before the missing excerpt. The extra parentheses keep the commas inside the braces from
    // being read as separate arguments of the macro.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "1: open " + (sources.dir / "nosuch.c") + ": no such file or directory",
                        "4: the excerpt holds a NUL byte, which no code block can hold",
                        "7: the block has no closing fence",
                        "7: no excerpt between // X and // Y in a.c"}));
    EXPECT_FALSE(done.rewritten);
}

TEST(UpdateDocument, NamesAStaleBlockAndTheLinesItSpans) {
    Sources sources;
    std::string doc = "t\n```c snipcut=\"a.c A B\"\n// ...\n  uno\n\n// ...\n```\nu\n";
    snipcut::Updated done = updateDocument(doc, sources.dir.path.string());
    ASSERT_EQ(done.stale.size(), 1u);
    EXPECT_EQ(done.stale[0].line, 2);
    // A stale block holds an index, and the description it stands for is in `named` of the same
    // result, so the two have to be read together.
    EXPECT_EQ(done.named[done.stale[0].what], "the excerpt of a.c between // A and // B");
    // The new text has as many lines as the old one, so both sides of the hunk are 1,8. Within the
    // block only the line that differs is marked as removed and added; the comment lines and the
    // empty line stay as context, although the update writes the block's content as a whole.
    EXPECT_EQ(snipcut::unifiedDiff("f.md", doc, done.text, done.regions),
              "--- a/f.md\n+++ b/f.md\n@@ -1,8 +1,8 @@\n t\n ```c snipcut=\"a.c A B\"\n // ...\n"
              "-  uno\n+  one\n \n // ...\n ```\n u\n");
}

} // namespace
