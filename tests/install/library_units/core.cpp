// A function of the library, which the program calls, so that the link
// takes the library's own object.
int CoreValue() { return 42; }
