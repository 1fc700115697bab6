// StatesOfCity: the states whose stored city keys hold a given city.
//
// The keys of one city share a prefix of coded bits whatever their state
// (CityPrefix), so the search visits only the city key directory buckets that
// such a key can lie in, and inside each bucket's sorted run only the keys
// that share the prefix. One thread at a time.
#ifndef QVX_QUERY_STATES_OF_CITY_H
#define QVX_QUERY_STATES_OF_CITY_H

#include <array>
#include <vector>

#include "codec/name_codec.h"
#include "query/city_prefix.h"
#include "query/city_table_reader.h"
#include "query/key_text_cache.h"
#include "query/prefix_directory.h"
#include "query/stored_key_expander.h"

namespace qvx::internal {

// A two-letter state code and its terminator.
using StateCodeText = std::array<char, 3>;

class StatesOfCity {
 public:
  // Appends to states the state of every stored key whose city equals city
  // (ignoring ASCII letter case), in key order. It searches every directory
  // bucket that a key beginning with prefix can lie in; inside a bucket's run
  // (sorted by key) it halves down to the keys that share the prefix's whole
  // bytes, compares the remaining prefix bits before expanding a key, and
  // confirms each candidate by expanding it; a key that does not expand is
  // skipped. On a run that is not sorted (a damaged file) it may miss keys but
  // never leaves the run. REQUIRES: prefix is the city's
  // (NameCodec::compressCityPrefix); texts is the city table's cache. Raises
  // FormatError when a bucket's run lies outside the city table or is cut
  // short, MemoryError; states then holds part of the answer.
  void find(const CityKeyDirectory& directory, CityTableReader& reader, const char* city,
            const CityPrefix& prefix, StoredKeyExpander& keys, KeyTextCache& texts,
            std::vector<StateCodeText>& states);

 private:
  // Work space for one expanded key, kept to avoid an allocation per key.
  char city_[kExpandedCitySize] = {};
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_STATES_OF_CITY_H
