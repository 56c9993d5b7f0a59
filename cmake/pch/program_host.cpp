// The source of a program that only hosts a precompiled header for other programs to reuse.
// It is linked like any program (the programs that reuse its header depend on it), so it
// needs an entry point.
int main() { return 0; }
