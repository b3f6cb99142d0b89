// Placeholder entry until the real platform lands.
int main() { return 0; }
