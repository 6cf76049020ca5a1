// Benchmarks: frame rates and mesh-operation times (make bench).
int main() { return 0; }
