// TEMPORARY placeholder, replaced by the command-line renderer.
int main() { return 0; }
