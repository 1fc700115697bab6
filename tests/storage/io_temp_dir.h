// Test helpers for file-backed storage tests: a private temporary directory
// removed with everything in it, and whole-file reads and writes.
#ifndef QVX_TESTS_STORAGE_IO_TEMP_DIR_H
#define QVX_TESTS_STORAGE_IO_TEMP_DIR_H

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace qvx::testing {

class IoTempDir {
 public:
  IoTempDir() {
    static std::atomic<unsigned> serial{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ =
          base / ("qvx-storage-io-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  IoTempDir(const IoTempDir&) = delete;
  IoTempDir& operator=(const IoTempDir&) = delete;
  ~IoTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  // A path inside the directory, as a string that lives as long as asked.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void appendFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qvx::testing

#endif  // QVX_TESTS_STORAGE_IO_TEMP_DIR_H
