// Every query kind with texts the fuzzer chooses (any bytes, empty, longer
// than any key) against a real index, built once from a slice of the bundled
// data. Each answer is checked against what the records say, so a wrong
// answer is a finding just like a crash.
//
// Input: city text, state text, ZIP text (see ByteReader).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

using namespace qvx::fuzz;

struct Fixture {
  std::vector<SourceRecord> records;
  qvx::Converter* converter = nullptr;
  AnswerModel* model = nullptr;
};

Fixture& fixture() {
  static Fixture* fixture = [] {
    auto* f = new Fixture;
    f->records = loadBundledSlice(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv", 10);
    ScratchDirectory directory;
    const std::string path = directory.path() + "/slice.idx";
    qvx::IndexCreator* creator = nullptr;
    check(OpenQVXIDXCreator(&creator) == qvx::ResultOk, "OpenQVXIDXCreator");
    VectorSource source(f->records);
    const qvx::DataDate date{1, 2, 2024};
    const std::int32_t built = creator->CreateIndex(&source, &date, path.c_str(), nullptr, nullptr);
    delete creator;
    check(built == qvx::CreateOk, "building the slice index", std::to_string(built));
    check(OpenQVXConverter(path.c_str(), &f->converter) == qvx::ResultOk,
          "opening the slice index");
    // The converter keeps its file open; the name can go with the directory.
    // That the index answers every record is the real-data test's to check
    // (on all the records); here the seed inputs ask for records of the
    // slice, so a model that disagrees with the index fails on the first.
    f->model = new AnswerModel(f->records);
    return f;
  }();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::string city = in.text(4096);
  const std::string state = in.text(4096);
  const std::string zip = in.text(64);
  Fixture& f = fixture();
  f.model->checkQueries(*f.converter, city.c_str(), state.c_str(), zip.c_str());
  return 0;
}
