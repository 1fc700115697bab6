// Every failure kind through the boundary: the converter's entry points
// translate with translateFailures and the FailureMapper, the index creator
// with its own table. A kind mapped to a neighbouring code (bad_alloc to the
// unknown failure, say) shows here and nowhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundary/failure_mapper.h"
#include "boundary/index_creator.h"
#include "boundary/translate_failure.h"
#include "common/failure.h"
#include "qvxconv.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

// Runs one table of thrown failures through two translations and checks the code each one yields.
// The first test calls translateFailures directly with the mapper. The second lets RaisingSource
// throw inside CreateIndex, so the exception must cross the creator before it becomes a code. Each
// row holds both expected codes, so a new failure kind needs one row to be tested on both paths.
// The last test covers the path where nothing is thrown.
struct Case {
  std::string name;
  std::function<void()> raise;
  std::int32_t converterCode;
  // Coarser than the converter's code: a NotSupportedError is ResultNotSupported there but
  // CreateFailed here, and only memory and file failures keep codes of their own.
  std::int32_t creatorCode;
};

// The int row matters because it derives from no exception class, so only a catch-all handler can
// turn it into a code.
std::vector<Case> cases() {
  return {
      {"MemoryError", [] { throw MemoryError(); }, ResultMemoryError, CreateMemoryError},
      {"bad_alloc", [] { throw std::bad_alloc(); }, ResultMemoryError, CreateMemoryError},
      {"NotSupportedError", [] { throw NotSupportedError(); }, ResultNotSupported, CreateFailed},
      {"FormatError", [] { throw FormatError("cause", "name"); }, ResultFormatError, CreateFailed},
      {"FileError", [] { throw FileError(FileCause::AccessDenied, 13, "p"); }, ResultFileError,
       CreateFileError},
      {"ResourceError", [] { throw ResourceError(); }, ResultResourceError, CreateFailed},
      {"UserError", [] { throw UserError(); }, ResultUserError, CreateFailed},
      {"runtime_error", [] { throw std::runtime_error("x"); }, ResultUnknownFailure, CreateFailed},
      {"an int", [] { throw 7; }, ResultUnknownFailure, CreateFailed},
  };
}

// A source whose first question raises the case's failure.
class RaisingSource final : public DataSource {
 public:
  explicit RaisingSource(const std::function<void()>& raise) : raise_(raise) {}
  std::uint32_t RecordCount() override {
    // The throw leaves from inside the creator's own call; the return is there for the signature,
    // as each case throws first.
    raise_();
    return 0;
  }
  int LoadNext(const char**, const char**, const char**, const char**) override { return 0; }
  int ScanNext(const char**, const char**, const char**) override { return 0; }

 private:
  // Refers to the function in the Case, so the Case must outlive the source.
  const std::function<void()>& raise_;
};

TEST(FailureTranslation, EveryKindGetsItsConverterCode) {
  const FailureMapper mapper;
  for (const Case& c : cases()) {
    bool cleanedUp = false;
    const std::int32_t code = translateFailures(
        [&]() -> std::int32_t {
          c.raise();
          return ResultOk;
        },
        [&](FailureKind kind) { return mapper.codeOf(kind); }, [&] { cleanedUp = true; });
    EXPECT_EQ(code, c.converterCode) << c.name;
    // The clean-up must run for a foreign exception as well as for the converter's own kinds.
    EXPECT_TRUE(cleanedUp) << c.name;
  }
}

TEST(FailureTranslation, EveryKindGetsItsCreatorCode) {
  const DataDate date = {15, 12, 2026};
  const testing::TempDir dir;
  for (const Case& c : cases()) {
    // A new source and creator for each case, so that no state from one failure reaches the next.
    RaisingSource source(c.raise);
    IndexCreator creator;
    const std::string path = dir.file("x.qvx");
    EXPECT_EQ(creator.CreateIndex(&source, &date, path.c_str(), nullptr, nullptr), c.creatorCode)
        << c.name;
  }
}

TEST(FailureTranslation, SuccessPassesThroughWithoutCleanUp) {
  const FailureMapper mapper;
  bool cleanedUp = false;
  // The operation's own value must come back, and neither the mapper nor the clean-up may change
  // it.
  EXPECT_EQ(translateFailures([] { return std::int32_t{42}; },
                              [&](FailureKind kind) { return mapper.codeOf(kind); },
                              [&] { cleanedUp = true; }),
            42);
  EXPECT_FALSE(cleanedUp);
}

}  // namespace
}  // namespace qvx::internal
