// What the converter tests share: index files built through the exported
// creator from records (support/source_row.h) and opened again, and walks of
// their cursors.
#ifndef QVX_TESTS_BOUNDARY_INDEX_FIXTURE_H
#define QVX_TESTS_BOUNDARY_INDEX_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvxconv.h"
#include "support/record_source.h"
#include "support/source_row.h"
#include "support/temp_dir.h"

namespace qvx::testing {

using internal::testing::readBundledData;
using internal::testing::readBytes;
using internal::testing::record;
using internal::testing::RecordSource;
using internal::testing::SourceRow;
using internal::testing::TempDir;
using internal::testing::writeBytes;

// Builds an index at path through the exported creator; returns the
// creator's result.
inline std::int32_t buildIndex(const std::vector<SourceRow>& records, const std::string& path,
                               qvx::DataDate date = {1, 7, 2005}) {
  qvx::IndexCreator* creator = nullptr;
  if (OpenQVXIDXCreator(&creator) != qvx::ResultOk) return -100;
  RecordSource source(records);
  const std::int32_t result = creator->CreateIndex(&source, &date, path.c_str(), nullptr, nullptr);
  delete creator;
  return result;
}

struct ConverterDeleter {
  void operator()(qvx::Converter* converter) const { delete converter; }
};
using ConverterPtr = std::unique_ptr<qvx::Converter, ConverterDeleter>;

// The converter of the index at path, or null when it does not open.
inline ConverterPtr openIndex(const std::string& path, std::int32_t* code = nullptr) {
  qvx::Converter* converter = nullptr;
  const std::int32_t result = OpenQVXConverter(path.c_str(), &converter);
  if (code != nullptr) *code = result;
  return ConverterPtr(result == qvx::ResultOk ? converter : nullptr);
}

// Every item of a cursor, walked forward from the first. A walk that yields
// more items than Count says fails the test and stops, so a cursor that never
// ends cannot hang the test.
inline std::vector<std::string> items(qvx::ResultCursor* cursor) {
  std::vector<std::string> out;
  const std::uint32_t count = cursor->Count();
  cursor->MoveFirst();
  for (const char* text = nullptr; cursor->Next(&text);) {
    if (out.size() == count) {
      ADD_FAILURE() << "the forward walk passes Count (" << count << ")";
      break;
    }
    out.emplace_back(text);
  }
  return out;
}

// Every item of a cursor, walked backward from the last; bounded as items.
inline std::vector<std::string> itemsBackward(qvx::ResultCursor* cursor) {
  std::vector<std::string> out;
  const std::uint32_t count = cursor->Count();
  cursor->MoveLast();
  for (const char* text = nullptr; cursor->Prev(&text);) {
    if (out.size() == count) {
      ADD_FAILURE() << "the backward walk passes Count (" << count << ")";
      break;
    }
    out.emplace_back(text);
  }
  return out;
}

}  // namespace qvx::testing

#endif  // QVX_TESTS_BOUNDARY_INDEX_FIXTURE_H
