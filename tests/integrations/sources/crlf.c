first
// BEGIN
windows line
// END
after
