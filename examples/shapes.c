/*
 * Computes a circle's area and perimeter, each function between its own marker lines.
 */
#include <math.h>

struct circle {
    double radius;
};

// AREA
double area(struct circle c)
{
    return M_PI * c.radius * c.radius;
}
// AREA_END

// PERIMETER
double perimeter(struct circle c)
{
    return 2 * M_PI * c.radius;
}
// PERIMETER_END
