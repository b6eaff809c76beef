// A library that a site table may name but that is no grid loader: it
// exports something, only not gridLoading.
extern "C" __attribute__((visibility("default"))) int chargerAutreChose() { return 1; }
