// Starts and ends at once, with the shared libraries of the program loaded:
// the floor of the program's own start.
int main() { return 0; }
