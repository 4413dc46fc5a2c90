a
// BEGIN
ÿþ bytes Ã© â‚
	"quote" \ back
// END
