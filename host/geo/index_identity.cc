/*
 * Ties a companion file to one index by the index's length and a hash of its first bytes, and
 * derives the companion's path. The identity can be taken from bytes in memory or from a file on
 * disk; both hash the same prefix with the same function, so equal content gives an equal
 * identity.
 */
#include "host/geo/index_identity.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qvxhost::geo {
namespace {

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    // The cast keeps bytes of 0x80 and above from sign-extending into the upper hash bits where
    // char is signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

IndexIdentity identityOfIndexBytes(std::string_view bytes) {
  assert(bytes.size() >= kIdentityBytes);
  return {bytes.size(), fnv1a64(bytes.substr(0, kIdentityBytes))};
}

IdentityResult readIndexIdentity(const std::string& indexPath) {
  IdentityResult result;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(indexPath.c_str(), "rb"));
  if (!file) {
    result.error = indexPath + ": cannot open the index: " + std::strerror(errno);
    return result;
  }
  char head[kIdentityBytes];
  const std::size_t got = std::fread(head, 1, sizeof head, file.get());
  long length = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) length = std::ftell(file.get());
  // A failed seek or tell leaves length at -1, which this test rejects too.
  if (got < kIdentityBytes || length < static_cast<long>(kIdentityBytes)) {
    result.error = indexPath + ": not an index: shorter than its 100-byte header";
    return result;
  }
  result.ok = true;
  result.identity = {static_cast<std::uint64_t>(length),
                     fnv1a64(std::string_view(head, sizeof head))};
  return result;
}

std::string companionPathFor(std::string_view indexPath) {
  constexpr std::string_view kIndexSuffix = ".qvx";
  std::string path(indexPath);
  // A bare ".qvx" counts as having no suffix and becomes ".qvx.qvxgeo".
  if (path.size() > kIndexSuffix.size() && path.ends_with(kIndexSuffix)) {
    return path + "geo";
  }
  return path + ".qvxgeo";
}

}  // namespace qvxhost::geo
