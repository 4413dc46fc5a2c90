/*
 * The whole job done the plain way: a line loop with memchr over a 64 KiB buffer, a
 * trimmed compare per line, one write per copied line. ASCII white space only.
 * Usage: plain START_MARKER END_MARKER FILE
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The range from '\t' to '\r' is the codes 9 to 13: tab, line feed, vertical tab, form feed and
   carriage return. */
static int space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* Trims by moving the pointer and shrinking the length, so nothing is copied. The lengths are
   compared first, which keeps memcmp inside both texts. With the marker "// BEGIN", an indented "
   // BEGIN " matches and "// BEGIN x" does not. */
static int isMarker(const char *line, size_t length, const char *marker, size_t markerLength)
{
    while (length > 0 && space(*line))
        line++, length--;
    while (length > 0 && space(line[length - 1]))
        length--;
    return length == markerLength && memcmp(line, marker, length) == 0;
}

static void writeLine(int fd, const char *line, size_t length, const char *marker,
                      size_t markerLength)
{
    char out[65600];
    if (marker) {
        const char *at = line;
        while (at < line + length && *at != '/')
            at++;
        /* For the line "  // BEGIN" and its 8-byte marker, before is 2 and after is 0, so "  //
           ..." is written and the indent survives. */
        size_t before = (size_t)(at - line), after = length - before - markerLength;
        memcpy(out, line, before);
        memcpy(out + before, "// ...", 6);
        memcpy(out + before + 6, at + markerLength, after);
        length = before + 6 + after;
    } else {
        memcpy(out, line, length);
    }
    out[length] = '\n';
    if (write(fd, out, length + 1) < 0)
        return;
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const char *start = argv[1], *end = argv[2];
    size_t startLength = strlen(start), endLength = strlen(end);
    int in = open(argv[3], O_RDONLY);
    int code = open("code.snippet", O_RDWR | O_CREAT | O_TRUNC, 0666);
    int lineno = open("code.lineno", O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || code < 0 || lineno < 0)
        return 1;
    static char buffer[65536];
    size_t used = 0;
    long count = 0;
    int copying = 0, counted = 0;
    for (;;) {
        ssize_t n = read(in, buffer + used, sizeof buffer - used);
        if (n <= 0)
            break;
        used += (size_t)n;
        char *line = buffer, *feed;
        while ((feed = memchr(line, '\n', (size_t)(buffer + used - line)))) {
            size_t length = (size_t)(feed - line);
            /* One carriage return goes with the feed, so CRLF input comes out with plain line
               feeds. */
            if (length > 0 && line[length - 1] == '\r')
                length--;
            /* While copying, only the end marker is looked for: a start marker inside an excerpt
               is copied as it stands. */
            if (!copying) {
                if (isMarker(line, length, start, startLength)) {
                    /* The number is written for the first start marker alone. It is the count of
                       lines before it, 0 when the marker opens the file. */
                    if (!counted) {
                        char digits[24];
                        int d = snprintf(digits, sizeof digits, "%ld", count);
                        if (write(lineno, digits, (size_t)d) < 0)
                            return 1;
                        counted = 1;
                    }
                    writeLine(code, line, length, start, startLength);
                    copying = 1;
                } else {
                    count++;
                }
            } else if (isMarker(line, length, end, endLength)) {
                writeLine(code, line, length, end, endLength);
                copying = 0;
            } else {
                writeLine(code, line, length, NULL, 0);
            }
            line = feed + 1;
        }
        /* Carries the unfinished line over to the next read: after "ab\ncd", used becomes 5 - 3 =
           2 and "cd" moves to the front. The two ranges can overlap, hence memmove. */
        used = (size_t)(buffer + used - line);
        memmove(buffer, line, used);
    }
    fsync(code);
    fsync(lineno);
    return 0;
}
