// A
int f(void) {
	return 1;
}
// B
