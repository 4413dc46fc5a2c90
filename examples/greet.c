#include <stdio.h>

/* Prints a greeting for each name given on the command line. */
int main(int argc, char **argv)
{
    // BEGIN
    for (int i = 1; i < argc; i++)
        printf("Hello, %s!\n", argv[i]);
    // END
    return 0;
}
