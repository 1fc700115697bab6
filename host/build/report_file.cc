/*
 * Writes a CSV report through one C stream: open puts down the header, add appends quoted rows,
 * and write errors collect in the stream until close asks for them.
 */
#include "host/build/report_file.h"

#include <cerrno>
#include <cstring>

namespace qvxhost {

ReportFile::~ReportFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ReportFile::open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "we");
  if (file_ == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  std::fputs("file,line,faults,row\n", file_);
  return true;
}

void ReportFile::field(const std::string& text) {
  std::fputc('"', file_);
  for (const char c : text) {
    // A quote inside the text is doubled, so a"b is written as "a""b".
    if (c == '"') std::fputc('"', file_);
    std::fputc(c, file_);
  }
  std::fputc('"', file_);
}

void ReportFile::add(const std::string& inputName, std::uint64_t line, const std::string& faults,
                     const std::string& rowText) {
  field(inputName);
  std::fprintf(file_, ",%llu,", static_cast<unsigned long long>(line));
  field(faults);
  std::fputc(',', file_);
  field(rowText);
  std::fputc('\n', file_);
}

bool ReportFile::close(std::string* error) {
  if (file_ == nullptr) return true;
  // The error flag is read first, since fclose ends the stream's life.
  const bool failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  // Cleared so that the destructor does not close it again.
  file_ = nullptr;
  if (failed || !closed) {
    *error = failed ? "write error" : std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace qvxhost
