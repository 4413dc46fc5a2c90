// The CommonMark standard's own examples of tabs, fenced code, block quotes and lists, as
// they stand and inside further containers, each of their fenced blocks named as an excerpt in
// turn: the rewritten document must render, with cmark, as the example does with only that
// block's content changed.
#include "markdown.hpp"
#include "mdupdate.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

#include <cmark.h>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

using testing_helpers::TempDir;
using testing_helpers::writeFile;

namespace {

struct Example {
    int line; // in the standard's text
    std::string section, markdown;
};

// The examples of the sections that decide where a block's lines stand; the standard
// writes a tab as →.
std::vector<Example> examples(const std::string& text, bool all = false) {
    const std::set<std::string> wanted = {"Tabs", "Fenced code blocks", "Block quotes",
                                          "List items", "Lists"};
    const std::string fence(32, '`');
    std::vector<Example> found;
    std::string section;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.starts_with("## ")) {
            section = line.substr(3);
        } else if (line == fence + " example" && (all || wanted.contains(section))) {
            Example example{number, section, ""};
            const std::string_view arrow = "→";
            while (std::getline(in, line) && (++number, line != ".")) {
                std::string_view rest = line;
                for (size_t at; (at = rest.find(arrow)) != std::string_view::npos;) {
                    example.markdown.append(rest.substr(0, at)).append("\t");
                    rest.remove_prefix(at + arrow.size());
                }
                example.markdown.append(rest).append("\n");
            }
            found.push_back(std::move(example));
        }
    }
    return found;
}

std::string specificationText() {
    const char* given = std::getenv("SNIPCUT_COMMONMARK_EXAMPLES");
    std::string path = given != nullptr ? given : SNIPCUT_COMMONMARK_EXAMPLES;
    return testing_helpers::readFile(path).value_or("");
}

using Node = std::unique_ptr<cmark_node, decltype(&cmark_node_free)>;

Node parse(const std::string& doc) {
    return {cmark_parse_document(doc.data(), doc.size(), CMARK_OPT_DEFAULT), cmark_node_free};
}

std::string html(cmark_node* root) {
    char* rendered = cmark_render_html(root, CMARK_OPT_DEFAULT);
    std::string out = rendered;
    free(rendered); // NOLINT(cppcoreguidelines-no-malloc): cmark's allocation
    return out;
}

// The HTML of `doc` with the content of the block that names an excerpt set to `content`.
std::string expectedHtml(const std::string& doc, const std::string& content) {
    Node root = parse(doc);
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root.get()),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        const char* info = cmark_node_get_fence_info(node);
        if (event == CMARK_EVENT_ENTER && info != nullptr &&
            std::string_view(info).find("snipcut=") != std::string_view::npos) {
            cmark_node_set_literal(node, content.c_str());
        }
    }
    return html(root.get());
}

// `markdown` inside a container: `first` before its first line, `other` before the rest.
std::string wrapped(const std::string& markdown, std::string_view first, std::string_view other) {
    std::string out;
    for (size_t at = 0; at < markdown.size();) {
        size_t end = markdown.find('\n', at) + 1;
        out.append(at == 0 ? first : other).append(markdown, at, end - at);
        at = end;
    }
    return out;
}

// Names `block` of `markdown` as the excerpt of x.c in `dir`, whose text is `content`, and
// checks what the update makes of it.
void checkBlock(const std::string& markdown, const snipcut::FencedBlock& block, const TempDir& dir,
                const std::string& content) {
    auto end = static_cast<size_t>(block.opening.data() + block.opening.size() - markdown.data());
    std::string doc = markdown;
    doc.insert(end, " snipcut=\"x.c A B\"");
    snipcut::Updated done = snipcut::updateDocument(doc, dir.path.string());
    if (!block.closed) {
        EXPECT_EQ(done.errors.size() == 1 ? done.errors[0].message : "",
                  "the block has no closing fence")
            << doc;
        EXPECT_FALSE(done.rewritten);
        return;
    }
    if (!done.errors.empty()) {
        ADD_FAILURE() << doc << done.errors[0].message;
        return;
    }
    const std::string& after = done.rewritten ? done.text : doc;
    EXPECT_EQ(html(parse(after).get()), expectedHtml(doc, content)) << doc << "became\n" << after;
    EXPECT_TRUE(snipcut::updateDocument(after, dir.path.string()).stale.empty()) << after;
}

TEST(CommonMarkExamples, EachFencedBlockTakesAnExcerptAndTheRestRendersAsBefore) {
    std::string text = specificationText();
    if (text.empty()) {
        if (std::getenv("CI") != nullptr) {
            FAIL()
                << "the CommonMark standard's examples are missing: sh .ci/cmark-source build-deps";
        }
        GTEST_SKIP() << "no CommonMark examples: sh .ci/cmark-source build-deps, or set "
                        "SNIPCUT_COMMONMARK_EXAMPLES to its test/spec.txt";
    }
    TempDir dir;
    // Lines that would close a fence of either kind, or start a container, or hold tabs.
    writeFile(dir / "x.c", "// A\n  indented\n\n\tTab\n```\n~~~~\n   ```\n    ````\n> q\n- i\n"
                           "1. o\n// B\n");
    const std::string content =
        "// ...\n  indented\n\n\tTab\n```\n~~~~\n   ```\n    ````\n> q\n- i\n1. o\n// ...\n";
    const std::pair<std::string_view, std::string_view> containers[] = {
        {"", ""},     {"> ", "> "},     {">", ">"},    {" >\t", " >\t"}, {">\t", ">\t"},
        {"- ", "  "}, {"10) ", "    "}, {"-\t", "\t"}, {"> - ", ">   "}, {"- > ", "  > "},
    };
    int blocks = 0;
    for (const Example& example : examples(text)) {
        for (auto [first, other] : containers) {
            std::string markdown = wrapped(example.markdown, first, other);
            std::vector<snipcut::FencedBlock> fenced;
            snipcut::forEachFencedBlock(markdown, [&fenced](snipcut::FencedBlock& block) {
                fenced.push_back(std::move(block));
            });
            for (const snipcut::FencedBlock& block : fenced) {
                SCOPED_TRACE("example at line " + std::to_string(example.line) + " (" +
                             example.section + ") after '" + std::string(first) +
                             "', block at its line " + std::to_string(block.line));
                ++blocks;
                checkBlock(markdown, block, dir, content);
            }
        }
    }
    EXPECT_GT(blocks, 0) << "no fenced block among the examples: is this the CommonMark standard?";
}

// Everything told of a document's blocks, then of its other lines, views as places in it.
std::string toldOf(const std::string& doc, size_t partSize) {
    std::ostringstream out;
    std::ostringstream others;
    auto at = [&doc](std::string_view view) {
        return view.data() == nullptr
                   ? std::string("-")
                   : std::to_string(view.data() - doc.data()) + "+" + std::to_string(view.size());
    };
    snipcut::forEachFencedBlock(
        doc,
        [&](const snipcut::FencedBlock& b) {
            out << "block " << b.line << "-" << b.endLine << " closed " << b.closed << " info "
                << b.info << " literal " << b.literal.size() << ":" << b.literal << " opening "
                << at(b.opening) << " closing " << at(b.closing) << " end " << at(b.openingEnd)
                << " fences " << b.openingFence << "," << b.closingFence << "," << b.fenceLength
                << b.fence << " prefix '" << b.prefix << "' " << b.fenceIndent << b.placed
                << " previous " << at(b.previous) << "@" << b.previousLine << ":"
                << static_cast<int>(b.previousShown) << " run " << at(b.previousRun) << "@"
                << b.previousRunLine << "\n";
        },
        [&](std::string_view line, int number, snipcut::FencedBlock::Shown shown) {
            others << "line " << at(line) << "@" << number << ":" << static_cast<int>(shown)
                   << "\n";
        },
        partSize);
    return out.str() + others.str();
}

// However small its parts, a document reads as one parse of it whole: every example of the
// standard, alone and in containers, between directives and blocks of every shape.
TEST(LongDocuments, AnyPartSizeReadsAsOneParse) {
    std::string text = specificationText();
    if (text.empty()) {
        GTEST_SKIP() << "no CommonMark examples: sh .ci/cmark-source build-deps";
    }
    const std::string shapes[] = {
        "[//]: # (snipcut a.c A B)\n```c\nx\n```\n\n",
        "```c snipcut=\"a.c A B\"\nx\n```\n[//]: # (snipcut a.c A B)\n~~~\ny\n~~~\n",
        "- item\n  [//]: # (snipcut a.c A B)\n  ```c\n  x\n  ```\n- two\n",
        "> [//]: # (snipcut a.c A B)\n> ```c\n> x\n> ```\n> text\nlazy\n",
        "> - [//]: #\n>   (snipcut a.c A B)\n>   ```\n>   x\n>   ```\n",
        "Text\n[//]: # (snipcut a.c A B)\n```\n```\n# Head\n",
        // Definitions that a blank line keeps apart, on both sides of a part's first line.
        "[a]: /x\n\n> [b]: /y\n```\nz\n```\n[c]: /z\n> [//]: # (snipcut a.c A B)\n```\n```\n",
    };
    std::string around;
    for (const std::string& shape : shapes) {
        around += shape;
    }
    const std::pair<std::string_view, std::string_view> containers[] = {
        {"", ""}, {"> ", "> "}, {"- ", "  "}, {"> 1. ", ">    "}};
    for (const Example& example : examples(text, true)) {
        for (auto [first, other] : containers) {
            std::string doc = around + wrapped(example.markdown, first, other) + around +
                              example.markdown + "\n" + around;
            std::string whole = toldOf(doc, doc.size());
            for (size_t partSize : {size_t{1}, size_t{7}, size_t{40}, size_t{300}}) {
                SCOPED_TRACE("example at line " + std::to_string(example.line) + " after '" +
                             std::string(first) + "', parts of " + std::to_string(partSize));
                ASSERT_EQ(toldOf(doc, partSize), whole) << doc;
            }
        }
    }
}

// A long document is parsed a part at a time: its blocks are those of one parse of it whole,
// though HTML and fenced code run past blank lines where a part could end.
TEST(LongDocuments, ReadInPartsAsWhole) {
    const std::string filler = "Some text, a paragraph of it.\n\n";
    auto times = [](const std::string& text, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            out += text;
        }
        return out;
    };
    // About a megabyte apart, each kind of block that a part must not end in.
    const std::string parts[] = {
        "```c\nx\n```\n\n",
        "<pre>\n" + times("code\n\nmore\n", 20000) + "</pre>\n\n```\nafter html\n```\n\n",
        "- item\n\n  ```\n" + times("  in item\n\n", 5000) + "  ```\n\n- ```\n  y\n  ```\n\n",
        "    indented\n\n    code\n\nmargin\n\n> ```\n> q\n> ```\n\n",
        "~~~~ open to the end\n" + times("Some text.\n\n", 200000),
    };
    std::string doc;
    for (const std::string& part : parts) {
        doc += times(filler, 40000) + part;
    }
    struct Seen {
        int line, endLine;
        std::string literal;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> whole;
    Node root = parse(doc);
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root.get()),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) {
            continue;
        }
        std::string literal = cmark_node_get_literal(node);
        // The one indented block is no fenced one.
        if (literal != "indented\n\ncode\n") {
            whole.push_back(
                {cmark_node_get_start_line(node), cmark_node_get_end_line(node), literal});
        }
    }
    std::vector<Seen> fromParts;
    snipcut::forEachFencedBlock(doc, [&fromParts](snipcut::FencedBlock& block) {
        fromParts.push_back({block.line, block.endLine, block.literal});
    });
    ASSERT_EQ(fromParts.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_TRUE(fromParts[i] == whole[i])
            << "block " << i << ": lines " << fromParts[i].line << "-" << fromParts[i].endLine
            << ", not " << whole[i].line << "-" << whole[i].endLine;
    }
}

// A document without a blank line is cut in its paragraphs: its blocks, and whether the line
// before each is text, are those of one parse of it whole, though code, lists and quotes hold
// lines a paragraph cut could take for its own.
TEST(LongDocuments, WithoutBlankLinesReadInPartsAsWhole) {
    auto times = [](const std::string& text, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            out += text;
        }
        return out;
    };
    const std::string filler = times("Some text of a paragraph\nand more of it\n", 20000);
    const std::string parts[] = {
        "```c\n" + times("code line\nnext line\n", 40000) + "```\n",
        "- item\n" + times("lazy text\n", 60000) + "  ```\n  in item\n  ```\n",
        "> quote\n" + times("lazy quote\n", 60000) + "> ```\n> q\n> ```\n",
        "# Heading\n[//]: # (snipcut a.c A B)\n```c\n```\n",
        "Text\n[//]: # (snipcut a.c A B)\n```c\n```\n",
        "<pre>\n" + times("pre text\n", 60000) + "</pre>\n~~~\nafter pre\n~~~\n",
    };
    std::string doc;
    for (const std::string& part : parts) {
        doc += filler + part;
    }
    Node root = parse(doc);
    struct Seen {
        int line, endLine;
        std::string literal;
        bool shown;
        bool operator==(const Seen&) const = default;
    };
    // The lines that a leaf block of the whole parse covers, as renderers show them.
    std::vector<bool> covered(static_cast<size_t>(std::count(doc.begin(), doc.end(), '\n')) + 2);
    std::vector<Seen> whole;
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root.get()),
                                                                 cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        cmark_node_type type = cmark_node_get_type(node);
        if (event != CMARK_EVENT_ENTER ||
            (type != CMARK_NODE_PARAGRAPH && type != CMARK_NODE_CODE_BLOCK &&
             type != CMARK_NODE_HTML_BLOCK && type != CMARK_NODE_HEADING)) {
            continue;
        }
        int end = type == CMARK_NODE_HEADING ? cmark_node_get_start_line(node)
                                             : cmark_node_get_end_line(node);
        for (int line = cmark_node_get_start_line(node); line <= end; ++line) {
            covered[static_cast<size_t>(line)] = true;
        }
        if (type == CMARK_NODE_CODE_BLOCK) {
            whole.push_back({cmark_node_get_start_line(node), cmark_node_get_end_line(node),
                             cmark_node_get_literal(node), false});
        }
    }
    std::vector<Seen> fromParts;
    snipcut::forEachFencedBlock(doc, [&](snipcut::FencedBlock& block) {
        fromParts.push_back({block.line, block.endLine, block.literal,
                             block.previousShown != snipcut::FencedBlock::Shown::nothing});
        whole[fromParts.size() - 1].shown = covered[static_cast<size_t>(block.previousLine)];
    });
    ASSERT_EQ(fromParts.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_TRUE(fromParts[i] == whole[i])
            << "block " << i << ": lines " << fromParts[i].line << "-" << fromParts[i].endLine
            << ", not " << whole[i].line << "-" << whole[i].endLine;
    }
    EXPECT_EQ(whole[3].shown, false); // after a heading
    EXPECT_EQ(whole[4].shown, true);  // after text
}

} // namespace
