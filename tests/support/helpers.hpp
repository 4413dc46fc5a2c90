// Temporary directories and whole-file reads and writes for the tests.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testing_helpers {

/// A fresh directory, removed with everything in it when the value goes.
struct TempDir {
    std::filesystem::path path;

    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "snipcut-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// The file's bytes, or nothing when it does not exist or is a directory.
inline std::optional<std::string> readFile(const std::string& path) {
    if (std::filesystem::is_directory(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Everything readable from `fd` until the end of input.
inline std::string drain(int fd) {
    std::string bytes;
    char chunk[65536];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

/// Whether this system has /dev/full, a device whose every write fails for want of space
/// (Linux and FreeBSD have it; macOS has not).
inline bool haveDevFull() {
    return access("/dev/full", W_OK) == 0;
}

/// The reason the tool gives for an ordinary error number, in the words of the C library that
/// the tests run on: its text, the first letter lowered unless the first word is in capitals
/// ("I/O error" stays).
inline std::string reasonText(int err) {
    std::string text = std::strerror(err);
    std::string word = text.substr(0, text.find(' '));
    int capitals = 0;
    bool lower = false;
    for (char c : word) {
        capitals += std::isupper(static_cast<unsigned char>(c)) != 0;
        lower = lower || std::islower(static_cast<unsigned char>(c)) != 0;
    }
    if (lower || capitals < 2) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

/// Bytes made printable for failure messages: escapes for control and non-ASCII bytes.
inline std::string shown(const std::string& bytes) {
    std::ostringstream out;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            out << "\\n";
        } else if (c == '\\') {
            out << "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out << "\\x" << hex[c >> 4] << hex[c & 15];
        } else {
            out << c;
        }
    }
    return out.str();
}

} // namespace testing_helpers
