/*
 * Checks cutExcerpt against the snipcut program: both cut the same sources with the same words,
 * and the text or the error must agree. The CutFiles must be opened before the first cut and then
 * serve every one.
 */
#include "excerpt.hpp"

#include "run_tool.hpp"

#include <gtest/gtest.h>

using snipcut::cutExcerpt;
using testing_helpers::Launch;
using testing_helpers::TempDir;

namespace {

// snipcut-md's excerpts are snipcut's: the same bytes as code.snippet, or the same message.
TEST(CutExcerpt, IsWhatSnipcutWrites) {
    // Shared by all the cuts on purpose: a long excerpt or a failed cut must leave nothing behind
    // that shows in the next result.
    snipcut::CutFiles files;
    ASSERT_EQ(snipcut::openCutFiles(files), 0);
    std::vector<testing_helpers::Source> sources = testing_helpers::runSources;
    for (const char* example : {"greet.c", "shapes.c"}) {
        sources.push_back(
            {example, testing_helpers::readFile(std::string(SNIPCUT_EXAMPLES) + "/" + example)
                          .value_or("")});
    }
    const std::pair<const char*, const char*> words[] = {{"B", "E"},
                                                         {"BEGIN", "END"},
                                                         {"AREA", "AREA_END"},
                                                         {"PERIMETER", "PERIMETER_END"},
                                                         {"B", "B"}};
    for (const auto& source : sources) {
        for (auto [start, end] : words) {
            TempDir dir;
            testing_helpers::writeFile(dir / "s.c", source.bytes);
            Launch how;
            how.argv = {SNIPCUT_BINARY, "-start", start, "-end", end, "-file", "s.c"};
            testing_helpers::Outcome ran = testing_helpers::runIn(dir, how);
            snipcut::Excerpt cut = cutExcerpt(files, dir / "s.c", start, end);
            // Only a successful run has its text compared; after a failure the message alone
            // counts. The program ends its message with a line feed, which the error lacks.
            if (ran.status == 0) {
                EXPECT_EQ(cut.error, "") << source.name << " " << start;
                EXPECT_EQ(cut.text, ran.snippet.value_or("?")) << source.name << " " << start;
            } else {
                EXPECT_EQ(cut.error + "\n", ran.message) << source.name << " " << start;
            }
        }
    }
    EXPECT_EQ(cutExcerpt(files, "/nonexistent/s.c", "B", "E").error,
              "open /nonexistent/s.c: no such file or directory");
}

} // namespace
