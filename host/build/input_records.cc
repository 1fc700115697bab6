#include "host/build/input_records.h"

namespace qvxhost {

std::uint32_t InputRecord::zipNumber() const {
  std::uint32_t number = 0;
  for (int i = 0; i < 5; ++i) number = number * 10 + static_cast<std::uint32_t>(zip[i] - '0');
  return number;
}

}  // namespace qvxhost
