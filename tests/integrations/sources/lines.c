x
// BEGIN
1
2
3
4
// END
y
// BEGIN
only one
// END
