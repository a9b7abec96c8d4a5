// Entry point of Zelto.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("Zelto: das Programmfenster folgt; bisher stehen nur die Dienste ohne Oberfläche.");
  return 0;
}
