// index_locator.h: decides which index file a query command opens.
#ifndef QVX_HOST_INFO_INDEX_LOCATOR_H
#define QVX_HOST_INFO_INDEX_LOCATOR_H

#include <string>
#include <vector>

namespace qvxhost {

struct IndexLocation {
  std::string path;                   // empty when no index was found
  std::vector<std::string> searched;  // the default places looked at, for the message
};

// In order: `option` (the --index value) when not empty; else the environment
// variable QVX_INDEX when set and not empty; else the default index beside the
// executable (a build tree) or in the data directory relative to it (an
// installed tree), the first that exists. The executable's own path decides,
// never the current directory.
IndexLocation locateIndex(const std::string& option);

// The file name of the default index.
extern const char* const kDefaultIndexName;

// The places of the default index, relative to the directory of the
// executable, in the order locateIndex tries them: beside the executable (a
// build tree), then the installed data directory.
std::vector<std::string> defaultIndexPlaces();

// The directory that holds the running executable, or "" if it cannot be told.
std::string executableDirectory();

}  // namespace qvxhost

#endif  // QVX_HOST_INFO_INDEX_LOCATOR_H
