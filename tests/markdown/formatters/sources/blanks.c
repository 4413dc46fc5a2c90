// A
int g;   
// B
