// backend.h: one small interface over the three ways of answering ZIP code
// questions that the benchmark compares: this library through its public
// header, SQLite, and hash maps and sorted vectors in memory.
//
// A question counts as answered when every item of its answer has been read.
// Each backend hands every item to an ItemSink, which either collects it (the
// answer check) or only touches it (the timing): both go through the same
// code in the backend, so what is timed is what was checked.
#ifndef QVX_BENCH_BACKEND_H
#define QVX_BENCH_BACKEND_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "workload.h"
#include "zip_records.h"

namespace qvx::bench {

// A backend that fails (as opposed to finding nothing) throws this.
class BackendFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ItemSink {
 public:
  // Touches items only.
  ItemSink() = default;
  // Appends every item to *items, which must outlive the sink.
  explicit ItemSink(std::vector<std::string>* items) : items_(items) {}

  // An item as text, in the case the backend's answer has it.
  void Text(const char* text) {
    ++count_;
    if (items_ != nullptr) {
      items_->emplace_back(text);
    } else {
      touched_ += static_cast<unsigned char>(text[0]);
    }
  }

  // A city name that the backend stores in its original case: collected in
  // upper case, the case in which the library answers.
  void CaseFoldedText(const char* text) {
    ++count_;
    if (items_ != nullptr) {
      items_->push_back(UpperCase(text));
    } else {
      touched_ += static_cast<unsigned char>(text[0]);
    }
  }

  // A ZIP code held as a number: collected as five digits.
  void Zip(std::uint32_t zip) {
    ++count_;
    if (items_ != nullptr) {
      char text[16];
      std::snprintf(text, sizeof text, "%05u", zip);
      items_->emplace_back(text);
    } else {
      touched_ += zip;
    }
  }

  std::uint64_t count() const { return count_; }
  // A value that depends on every touched item, so the reads cannot be
  // optimised away.
  std::uint64_t touched() const { return touched_; }

 private:
  std::vector<std::string>* items_ = nullptr;
  std::uint64_t count_ = 0;
  std::uint64_t touched_ = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // "qvx", "sqlite" or "memory".
  virtual const char* Name() const = 0;
  // Answers one question of the given kind, handing every item to sink.
  // Returns false when the backend has no answer; throws BackendFailure when
  // it fails.
  virtual bool Ask(QueryKind kind, const Question& question, ItemSink& sink) = 0;
};

// Writes the library's index of records at path through OpenQVXIDXCreator.
// Throws BackendFailure when the library refuses.
void BuildLibraryIndex(const std::vector<ZipRecord>& records, const std::string& path);
// Opens the index at path with OpenQVXConverter.
std::unique_ptr<Backend> OpenLibraryBackend(const std::string& path);

// Creates the SQLite database of records at path (which must not exist): the
// table, its rows, the two indexes and the planner's statistics, in one
// transaction.
void BuildSqliteDatabase(const std::vector<ZipRecord>& records, const std::string& path);
// Opens the database at path read-only and immutable, with one prepared
// statement per query kind.
std::unique_ptr<Backend> OpenSqliteBackend(const std::string& path);

// Hash maps and sorted vectors over records.
std::unique_ptr<Backend> MakeMemoryBackend(const std::vector<ZipRecord>& records);

}  // namespace qvx::bench

#endif  // QVX_BENCH_BACKEND_H
