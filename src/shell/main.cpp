// Placeholder: the terminal adapter wires the real machine in here.
int main() { return 0; }
