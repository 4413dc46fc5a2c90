#include <stdio.h>

// BEGIN
int main(void) {
    puts("hello");
// END
    return 0;
// BEGIN
}
// END
