// city_names.h: every city name of an index, sorted once, for suggestions as
// a person types: the names that start with the typed text first, then the
// names the address checker finds near it (close misspellings).
#ifndef QVX_TOOL_SERVE_CITY_NAMES_H
#define QVX_TOOL_SERVE_CITY_NAMES_H

#include <map>
#include <string>
#include <vector>

#include "host/check/address_checker.h"
#include "qvxconv.h"

namespace qvxtool {

class CityNames {
 public:
  // Walks every state's cities once. REQUIRES: converter is not in use elsewhere.
  explicit CityNames(qvx::Converter& converter);

  // Up to limit names for the typed text, optionally within one state (a code
  // or a name; an unknown state gives none). Prefix matches in byte order,
  // then the checker's near names not already listed.
  std::vector<std::string> suggest(const std::string& typed, const std::string& state,
                                   std::size_t limit, qvxhost::AddressChecker& checker,
                                   qvx::Converter& converter) const;

 private:
  std::vector<std::string> all_;                             // distinct, sorted
  std::map<std::string, std::vector<std::string>> byState_;  // state code -> sorted
};

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_CITY_NAMES_H
