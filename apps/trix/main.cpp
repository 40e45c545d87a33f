// The game client.
#include <cstdio>
#include <cstring>

namespace {

void PrintHelp() {
  std::puts(
      "Usage: trix [OPTIONS]\n"
      "\n"
      "Trix, the four-player trick-taking card game.\n"
      "\n"
      "Options:\n"
      "  --help       show this text\n"
      "  --version    print the version");
}

} // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("trix %s\n", TRIX_VERSION);
      return 0;
    }
    std::fprintf(stderr, "trix: unknown option '%s'; run trix --help for the list\n", argv[i]);
    return 2;
  }
  std::puts("trix: the table is not built yet; run trix --help");
  return 0;
}
