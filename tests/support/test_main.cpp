#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
#ifndef _WIN32
  // A definite character set for the tests; locale tests switch locales themselves.
  std::setlocale(LC_ALL, "C.UTF-8");
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
