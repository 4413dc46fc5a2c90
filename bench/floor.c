/* The floor for a reader with a 4,096-byte buffer: read the file and do nothing else. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    char buffer[4096];
    int fd = open(argc > 1 ? argv[1] : "", O_RDONLY);
    if (fd < 0)
        return 1;
    while (read(fd, buffer, sizeof buffer) > 0)
        ;
    return 0;
}
