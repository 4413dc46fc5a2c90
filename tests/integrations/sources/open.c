lead
// BEGIN
rest of the file
no end