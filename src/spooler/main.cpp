// The program block. Filled in by the spooler's entry.
int main() { return 0; }
