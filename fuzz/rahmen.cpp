/*
 * Hands whole inputs to Pruefling, either from AFL++'s shared test-case buffer or from each file
 * named as an argument, read as raw bytes.
 */
#include "fuzz/rahmen.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <unistd.h>

#ifdef ZELTO_FUZZ_PERSISTENT
__AFL_FUZZ_INIT();
#endif

int main(int argc, char** argv) {
#ifdef ZELTO_FUZZ_PERSISTENT
  // File arguments take precedence in the persistent build too, so the same binary can replay a
  // finding.
  if (argc < 2) {
    __AFL_INIT();
    // The buffer pointer is fetched after __AFL_INIT and before __AFL_LOOP, as AFL++ requires.
    const unsigned char* puffer = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(1000)) {
      auto laenge = static_cast<size_t>(__AFL_FUZZ_TESTCASE_LEN);
      // A copy of exactly the input's length, so that the address sanitizer
      // sees every read past its end.
      std::string eingabe(reinterpret_cast<const char*>(puffer), laenge);
      Pruefling(eingabe);
    }
    return 0;
  }
#endif
  if (argc < 2) {
    std::cerr << "Aufruf: " << argv[0] << " DATEI...\n";
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    if (!f) {
      std::cerr << argv[i] << ": nicht lesbar\n";
      return 2;
    }
    std::string eingabe((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Pruefling(eingabe);
  }
  return 0;
}
