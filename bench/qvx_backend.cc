// The library as any host reaches it: the public header and the shared
// library, nothing else.
#include <qvxconv.h>

#include <initializer_list>
#include <string>

#include "backend.h"

namespace qvx::bench {
namespace {

// Being noreturn, it lets Missing end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& what, std::int32_t code) {
  throw BackendFailure(what + " returned " + std::to_string(code) + " (" + DescribeResult(code) +
                       ")");
}

// The records of the build, delivered twice, as a host would.
class RecordSource : public DataSource {
 public:
  // Keeps a reference, so the records must outlive the source and stay unchanged while an index is
  // built from them.
  explicit RecordSource(const std::vector<ZipRecord>& records) : records_(records) {}

  std::uint32_t RecordCount() override { return static_cast<std::uint32_t>(records_.size()); }

  // Hands out one record per call, and 0 once all have been delivered. The pointers lead into the
  // records' own strings, so they stay valid after the next call.
  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    if (scanned_ == records_.size()) return 0;
    const ZipRecord& record = records_[scanned_++];
    *cityState = record.state.c_str();
    *city = record.city.c_str();
    *zip5 = record.zip.c_str();
    return 1;
  }

  // Counts with loaded_, apart from scanned_, so this pass starts at the first record however far
  // the scan has come. Neither counter is reset, which makes a source good for one build.
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    if (loaded_ == records_.size()) return 0;
    const ZipRecord& record = records_[loaded_++];
    *zipState = record.zipState.c_str();
    *cityState = record.state.c_str();
    *city = record.city.c_str();
    *zip5 = record.zip.c_str();
    return 1;
  }

 private:
  const std::vector<ZipRecord>& records_;
  std::size_t scanned_ = 0;
  std::size_t loaded_ = 0;
};

// Owns the converter and deletes it at the end. Each question makes one converter call, which
// leaves its result in text_ or cursor_, and then Text or Walk judges the code and feeds the sink.
class LibraryBackend : public Backend {
 public:
  explicit LibraryBackend(Converter* converter) : converter_(converter) {}
  ~LibraryBackend() override { delete converter_; }
  LibraryBackend(const LibraryBackend&) = delete;
  LibraryBackend& operator=(const LibraryBackend&) = delete;

  const char* Name() const override { return "qvx"; }

  bool Ask(QueryKind kind, const Question& question, ItemSink& sink) override {
    const char* first = question.first.c_str();
    switch (kind) {
      case QueryKind::kCityOfZip:
        // The converter call is an argument, so it has finished and set text_ before the body of
        // Text reads it. A malformed ZIP code counts as an empty answer, just like an unknown one;
        // the cases below treat invalid cities and states the same way.
        return Text(converter_->CityOfZipCode(first, &text_), "CityOfZipCode",
                    {ResultCityOfZipNotFound, ResultInvalidZip}, sink);
      case QueryKind::kStateOfZip:
        return Text(converter_->StateOfZipCode(first, &text_), "StateOfZipCode",
                    {ResultStateOfZipNotFound, ResultInvalidZip}, sink);
      case QueryKind::kZipsOfCity:
        return Walk(converter_->ZipCodesOfCity(first, question.second.c_str(), &cursor_),
                    "ZipCodesOfCity", {ResultZipsOfCityNotFound, ResultInvalidCity}, sink);
      case QueryKind::kZipsOfState:
        return Walk(converter_->ZipCodesOfState(first, &cursor_), "ZipCodesOfState",
                    {ResultZipsOfStateNotFound, ResultInvalidState}, sink);
      case QueryKind::kCitiesOfState:
        return Walk(converter_->CitiesOfState(first, &cursor_), "CitiesOfState",
                    {ResultCitiesOfStateNotFound, ResultInvalidState}, sink);
      case QueryKind::kStatesOfCity:
        return Walk(converter_->StatesOfCity(first, &cursor_), "StatesOfCity",
                    {ResultStatesOfCityNotFound, ResultInvalidCity}, sink);
      case QueryKind::kAllStates:
        // No code is listed as "not found", so anything but ResultOk is thrown as a failure.
        return Walk(converter_->AllStates(&cursor_), "AllStates", {}, sink);
    }
    throw BackendFailure("unknown query kind");
  }

 private:
  // Only the codes that mean "not found" for the operation count as an empty
  // answer; any other code is a failure.
  static bool Missing(std::int32_t code, const char* operation,
                      std::initializer_list<std::int32_t> notFound) {
    // The false returned here becomes the result of Ask, meaning that the question has no answer.
    for (std::int32_t expected : notFound) {
      if (code == expected) return false;
    }
    Fail(operation, code);
  }

  bool Text(std::int32_t code, const char* operation, std::initializer_list<std::int32_t> notFound,
            ItemSink& sink) {
    // text_ is read only after ResultOk; on other codes it may still hold the pointer of an
    // earlier question.
    if (code != ResultOk) return Missing(code, operation, notFound);
    sink.Text(text_);
    return true;
  }

  // Delivers items until Next reports the end. ZIP codes go out as text here too, through
  // sink.Text and not sink.Zip.
  bool Walk(std::int32_t code, const char* operation, std::initializer_list<std::int32_t> notFound,
            ItemSink& sink) {
    if (code != ResultOk) return Missing(code, operation, notFound);
    // A cursor that opens well but holds no item still makes the answer false, as if nothing had
    // been found.
    bool any = false;
    for (const char* item; cursor_->Next(&item);) {
      sink.Text(item);
      any = true;
    }
    return any;
  }

  Converter* converter_;
  const char* text_ = nullptr;
  // Set by the converter calls and passed on to Walk through this member; this class does not
  // delete it.
  ResultCursor* cursor_ = nullptr;
};

}  // namespace

// Builds the index file at path from records, and throws BackendFailure when the creator cannot be
// opened or reports anything but CreateOk.
void BuildLibraryIndex(const std::vector<ZipRecord>& records, const std::string& path) {
  IndexCreator* creator = nullptr;
  const std::int32_t opened = OpenQVXIDXCreator(&creator);
  if (opened != ResultOk) Fail("OpenQVXIDXCreator", opened);
  RecordSource source(records);
  const DataDate date{13, 12, 2002};
  const std::int32_t created = creator->CreateIndex(&source, &date, path.c_str(), nullptr, nullptr);
  // Deleted before the result is checked, so that the throw below does not leak it. The creation
  // codes are a set of their own, with CreateOk and DescribeCreateResult in place of ResultOk and
  // Fail.
  delete creator;
  if (created != CreateOk) {
    throw BackendFailure("CreateIndex returned " + std::to_string(created) + " (" +
                         DescribeCreateResult(created) + ")");
  }
}

// The converter passes to the returned backend, which deletes it; the caller must not keep it
// otherwise.
std::unique_ptr<Backend> OpenLibraryBackend(const std::string& path) {
  Converter* converter = nullptr;
  const std::int32_t code = OpenQVXConverter(path.c_str(), &converter);
  if (code != ResultOk) Fail("OpenQVXConverter(" + path + ")", code);
  return std::make_unique<LibraryBackend>(converter);
}

}  // namespace qvx::bench
