// city_of_zip INDEX ZIP: prints "CITY, ST" of a ZIP code.
#include <cstdio>
#include <string>

#include "qvxconv.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  qvx::Converter* converter = nullptr;
  if (OpenQVXConverter(argv[1], &converter) != qvx::ResultOk) return 2;
  // A text lives until the next successful lookup of either kind.
  const char* text = nullptr;
  std::string city;
  bool found = converter->CityOfZipCode(argv[2], &text) == qvx::ResultOk;
  if (found) city = text;
  found = found && converter->StateOfZipCode(argv[2], &text) == qvx::ResultOk;
  if (found) std::printf("%s, %s\n", city.c_str(), text);
  delete converter;
  return found ? 0 : 1;
}
