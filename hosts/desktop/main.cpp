#include <cstdio>

int main() {
  std::puts("lumaret: the engine is built; the application and its window are not there yet.");
  return 0;
}
