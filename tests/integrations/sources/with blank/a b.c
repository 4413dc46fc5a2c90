// MY BEGIN
spaced
// MY END
