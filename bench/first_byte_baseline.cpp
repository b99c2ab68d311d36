// The yardstick for the start-up benchmark: a C++ program built with the same
// flags as kelwick that writes one byte to its terminal and ends.
#include <iostream>

int main() {
  std::cout << '.' << std::flush;
  return 0;
}
