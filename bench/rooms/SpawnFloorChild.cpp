// Ends at once: what rooms_bench starts to time posix_spawn and exec alone.
int main() { return 0; }
