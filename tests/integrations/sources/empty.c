a
// BEGIN
// END
// BEGIN
x
// END
