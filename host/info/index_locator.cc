/*
 * Picks the path of the index to open, stopping at the first source that yields one: the caller's
 * option, the environment, then the default places resolved against the executable's directory.
 * Only the default places are tested on disk.
 */
#include "host/info/index_locator.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef QVX_DEFAULT_INDEX_NAME
#define QVX_DEFAULT_INDEX_NAME "us-zipcodes.qvx"
#endif
#ifndef QVX_INSTALLED_INDEX_DIR
#define QVX_INSTALLED_INDEX_DIR "../share/qvx"  // relative to the executable's directory
#endif

namespace qvxhost {

const char* const kDefaultIndexName = QVX_DEFAULT_INDEX_NAME;

std::vector<std::string> defaultIndexPlaces() {
  return {QVX_DEFAULT_INDEX_NAME,
          (std::filesystem::path(QVX_INSTALLED_INDEX_DIR) / QVX_DEFAULT_INDEX_NAME).string()};
}

std::string executableDirectory() {
  // The error_code overload reports a failed read here instead of throwing.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

IndexLocation locateIndex(const std::string& option) {
  IndexLocation location;
  if (!option.empty()) {
    location.path = option;
    return location;
  }
  if (const char* fromEnvironment = std::getenv("QVX_INDEX");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    location.path = fromEnvironment;
    return location;
  }
  const std::string directory = executableDirectory();
  if (directory.empty()) return location;
  const std::filesystem::path base(directory);
  for (const std::string& place : defaultIndexPlaces()) {
    // Resolves ".." in the text alone: "/opt/bin" with "../share/qvx/us-zipcodes.qvx" gives
    // "/opt/share/qvx/us-zipcodes.qvx".
    const std::string text = (base / place).lexically_normal().string();
    // Recorded before the test, so a search that finds nothing still lists each place tried.
    location.searched.push_back(text);
    if (::access(text.c_str(), R_OK) == 0) {
      location.path = text;
      break;
    }
  }
  return location;
}

}  // namespace qvxhost
