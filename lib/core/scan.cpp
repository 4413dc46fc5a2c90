#include "scan.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace snipcut {

namespace {

// How common a byte is in source text, roughly: the search waits on the rarest byte of the
// needle, so that memchr stops as seldom as possible.
constexpr std::array<unsigned char, 256> commonness = [] {
    std::array<unsigned char, 256> rank{};
    rank.fill(1);
    for (int c = '0'; c <= '9'; ++c) {
        rank[static_cast<size_t>(c)] = 2;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        rank[static_cast<size_t>(c)] = 2;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        rank[static_cast<size_t>(c)] = 3;
    }
    for (char c : std::string_view("();,._=\"-><{}[]:&+'")) {
        rank[static_cast<unsigned char>(c)] = 3;
    }
    for (char c : std::string_view(" \t/*etaionsrlcdu")) {
        rank[static_cast<unsigned char>(c)] = 4;
    }
    return rank;
}();

size_t rarestIndex(std::string_view needle) {
    size_t best = 0;
    for (size_t i = 1; i < needle.size(); ++i) {
        if (commonness[static_cast<unsigned char>(needle[i])] <
            commonness[static_cast<unsigned char>(needle[best])]) {
            best = i;
        }
    }
    return best;
}

} // namespace

const char* findBytes(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) {
        return haystack.data();
    }
    if (needle.size() > haystack.size()) {
        return nullptr;
    }
    const size_t pivot = rarestIndex(needle);
    const char* first = haystack.data();
    const char* last = first + (haystack.size() - needle.size()); // last possible start
    // Each failed comparison may cost up to the needle's length; past a budget of one pass
    // over the haystack, a linear-time search takes over so that no input is quadratic.
    size_t budget = haystack.size();
    for (const char* at = first; at <= last;) {
        const auto* hit = static_cast<const char*>(
            std::memchr(at + pivot, needle[pivot], static_cast<size_t>(last - at) + 1));
        if (hit == nullptr) {
            return nullptr;
        }
        const char* candidate = hit - pivot;
        if (std::memcmp(candidate, needle.data(), needle.size()) == 0) {
            return candidate;
        }
        at = candidate + 1;
        if (budget < needle.size()) {
            return static_cast<const char*>(memmem(
                at, static_cast<size_t>(last - at) + needle.size(), needle.data(), needle.size()));
        }
        budget -= needle.size();
    }
    return nullptr;
}

namespace {

// The count, compiled once for the baseline and once for AVX2: the vector code takes the
// widest units that the function it is inlined into may use.
[[gnu::always_inline]] inline std::size_t countFeeds(std::string_view bytes) {
    using Block = unsigned char __attribute__((vector_size(32)));
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    size_t count = 0;
    const Block feeds = Block{} + static_cast<unsigned char>('\n');
    // A match compares as all ones, that is 255: subtracting it adds one, modulo 256, to
    // byte-wide counters. Four of them, 128 bytes a step, keep the vector units busy; after at
    // most 63 steps their sum still fits a byte, with room for three more blocks of the tail.
    // Short pieces, often a line or two before a marker, skip the vectors: summing their lanes
    // would cost more.
    for (bool more = end - at >= 32; more;) {
        size_t rounds = std::min<size_t>(static_cast<size_t>(end - at) / 128, 63);
        Block c0 = {};
        Block c1 = {};
        Block c2 = {};
        Block c3 = {};
        for (size_t i = 0; i < rounds; ++i, at += 128) {
            Block b0;
            Block b1;
            Block b2;
            Block b3;
            std::memcpy(&b0, at, sizeof b0);
            std::memcpy(&b1, at + 32, sizeof b1);
            std::memcpy(&b2, at + 64, sizeof b2);
            std::memcpy(&b3, at + 96, sizeof b3);
            c0 -= static_cast<Block>(b0 == feeds);
            c1 -= static_cast<Block>(b1 == feeds);
            c2 -= static_cast<Block>(b2 == feeds);
            c3 -= static_cast<Block>(b3 == feeds);
        }
        Block total = c0 + c1 + c2 + c3;
        const bool last = end - at < 128;
        for (; last && end - at >= 32; at += 32) {
            Block block;
            std::memcpy(&block, at, sizeof block);
            total -= static_cast<Block>(block == feeds);
        }
        for (int i = 0; i < 32; ++i) {
            count += total[i];
        }
        more = !last;
    }
    for (; at < end; ++at) {
        count += *at == '\n' ? 1 : 0;
    }
    return count;
}

#if defined(__x86_64__) && defined(__GLIBC__)
[[gnu::target("avx2")]] std::size_t countFeedsAvx2(std::string_view bytes) {
    return countFeeds(bytes);
}
#endif

} // namespace

// Chosen at each call, not through an ifunc: clang resolves a target_clones function only
// in the unit that defines it. The check is a load and a branch that always goes one way.
std::size_t countLineFeeds(std::string_view bytes) {
#if defined(__x86_64__) && defined(__GLIBC__)
    if (__builtin_cpu_supports("avx2")) {
        return countFeedsAvx2(bytes);
    }
#endif
    return countFeeds(bytes);
}

// Called by the tests only, which check on every processor the path that others take.
// cppcheck-suppress unusedFunction
std::size_t countLineFeedsBaseline(std::string_view bytes) {
    return countFeeds(bytes);
}

const char* lastLineFeed(std::string_view bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
#if defined(__GLIBC__)
    return static_cast<const char*>(memrchr(bytes.data(), '\n', bytes.size()));
#else
    for (size_t i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            return bytes.data() + i - 1;
        }
    }
    return nullptr;
#endif
}

} // namespace snipcut
