x
// BEGIN
café au lait
// END
