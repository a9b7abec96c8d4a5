// Prints the names of App's method table, one per line: the front end's test
// that it calls no unknown method reads them from here, so the check follows
// the table as it is built, not a copy of it.
#include <iostream>

#include "app/app.h"

int main() {
  zelto::app::App anwendung;
  for (const auto& name : anwendung.Methodennamen()) std::cout << name << '\n';
  return std::cout ? 0 : 1;
}
