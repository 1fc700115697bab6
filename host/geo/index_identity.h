// The identity of an index file, and where its companion file lies.
#ifndef QVX_HOST_GEO_INDEX_IDENTITY_H
#define QVX_HOST_GEO_INDEX_IDENTITY_H

#include <string>
#include <string_view>

#include "host/geo/geo_types.h"

namespace qvxhost::geo {

// The number of leading bytes of an index that its identity hashes.
inline constexpr std::size_t kIdentityBytes = 100;

struct IdentityResult {
  bool ok = false;
  IndexIdentity identity;
  std::string error;  // names the file, when !ok
};

// Reads the length and the first kIdentityBytes bytes of the index at
// indexPath. Fails (never throws) when the file cannot be read or is shorter.
IdentityResult readIndexIdentity(const std::string& indexPath);

// The identity of an index held in memory. REQUIRES: bytes.size() >= kIdentityBytes.
IndexIdentity identityOfIndexBytes(std::string_view bytes);

// The companion of an index: "us-zipcodes.qvx" -> "us-zipcodes.qvxgeo"; a
// path not ending in ".qvx" gets ".qvxgeo" appended.
std::string companionPathFor(std::string_view indexPath);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_INDEX_IDENTITY_H
