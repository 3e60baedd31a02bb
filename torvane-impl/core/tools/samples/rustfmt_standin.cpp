// Stands in for rustfmt in a sample test that runs on every host: checks the arguments
// it is given and copies its standard input to its standard output under a line of its
// own, so that the test sees the tool ran it, fed it and read what it wrote.
#include <iostream>     // std::cin, std::cout, std::cerr
#include <string_view>  // std::string_view

#ifdef _WIN32
#include <fcntl.h>  // _O_BINARY
#include <io.h>     // _setmode
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Line ends as they come, as rustfmt keeps those of its input.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
#endif
  if (argc != 3 || std::string_view(argv[1]) != "--edition" ||
      std::string_view(argv[2]) != "2021") {
    std::cerr << "rustfmt stand-in: expected the arguments --edition 2021\n";
    return 1;
  }
  std::cout << "// formatted by the rustfmt stand-in\n" << std::cin.rdbuf();
  return 0;
}
