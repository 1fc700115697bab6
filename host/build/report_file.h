// report_file.h: the --report file of `qvx build`, a CSV file with one line
// per bad row: the input file, the line, the row's faults and the row as read.
#ifndef QVX_HOST_BUILD_REPORT_FILE_H
#define QVX_HOST_BUILD_REPORT_FILE_H

#include <cstdio>
#include <string>
#include <vector>

#include "host/build/fault_log.h"

namespace qvxhost {

class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Creates (or empties) the file at path and writes the header line. False
  // with *error set to the system's reason when it cannot be written.
  bool open(const std::string& path, std::string* error);
  bool isOpen() const { return file_ != nullptr; }

  // Adds one bad row; inputName is the name of the file it came from.
  // REQUIRES: isOpen().
  void add(const std::string& inputName, std::uint64_t line, const std::string& faults,
           const std::string& rowText);

  // Flushes and closes the file; false with *error set when a write failed.
  bool close(std::string* error);

 private:
  void field(const std::string& text);

  std::FILE* file_ = nullptr;
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_REPORT_FILE_H
