// Requests to the web service without a socket: the target read as the
// server reads it (request_target.h), then dispatched through the routes
// table (dispatch.h) to the same handlers, against a served index with its
// companion file, built once from a slice of the bundled data. Every answer
// must be a status the service gives on purpose: never 500, and every error a
// JSON object naming the error.
//
// Input: method byte, content type byte, origin byte, target text (see
// ByteReader), then the body: every byte left.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "host/build/index_build.h"
#include "serve/dispatch.h"
#include "serve/request_target.h"

namespace {

using namespace qvx::fuzz;

struct NeverCancelled : qvx::CancelFlag {
  std::int32_t IsCancelled() override { return 0; }
};
struct NoProgress : qvx::ProgressSink {
  int Report(const qvx::ProgressInfo*, std::int32_t) override { return 0; }
};

// Every step-th row of the bundled data, with its positions and counties.
void writeSlice(const std::string& path, std::size_t step) {
  std::ifstream in(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv");
  std::ofstream out(path);
  std::string line;
  for (std::size_t row = 0; std::getline(in, line); ++row)
    if (row == 0 || row % step == 0) out << line << '\n';
  check(out.good(), "writing the slice", path);
}

qvxtool::IndexHolder& indexes() {
  static ScratchDirectory directory;
  static qvxtool::IndexHolder* holder = [] {
    const std::string csv = directory.path() + "/slice.csv";
    const std::string index = directory.path() + "/slice.qvx";
    writeSlice(csv, 7);
    qvxhost::BuildRequest request;
    request.inputs = {csv};
    request.output = index;
    request.date = qvx::DataDate{1, 2, 2024};
    request.dateGiven = true;
    request.quiet = true;
    NeverCancelled cancel;
    NoProgress progress;
    check(qvxhost::buildIndex(request, nullptr, stderr, cancel, progress) ==
              qvxhost::BuildOutcome::built,
          "building the slice index");
    std::string error;
    auto served = qvxtool::ServedIndex::open(index, 1, error);
    check(served != nullptr, "serving the slice index", error);
    return new qvxtool::IndexHolder(index, 1, served);
  }();
  return *holder;
}

constexpr const char* kMethods[] = {"GET", "POST", "HEAD", "OPTIONS", "DELETE"};
constexpr const char* kContentTypes[] = {"", "text/csv", "application/x-ndjson",
                                         "application/json"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  indexes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  qvxtool::HttpRequest request;
  request.method = kMethods[in.byte() % std::size(kMethods)];
  const char* type = kContentTypes[in.byte() % std::size(kContentTypes)];
  if (*type != '\0') request.headers["content-type"] = type;
  if (in.byte() % 2 == 1) request.headers["origin"] = "http://ok.example";
  qvxtool::readRequestTarget(in.text(4096), request);
  request.body.assign(reinterpret_cast<const char*>(data) + (size - in.remaining()),
                      in.remaining());

  qvxtool::HttpResponse response = qvxtool::dispatch(request, indexes(), {"http://ok.example"});
  // A streamed body is read to its end, as the server sends it, part by part.
  if (response.stream) {
    using Step = qvxtool::BodySource::Step;
    Step step = Step::more;
    while (step == Step::more) {
      const std::size_t before = response.body.size();
      step = response.stream->read(response.body, 4096);
      check(step != Step::more || response.body.size() > before, "a part that adds bytes");
    }
  }
  const std::string about = request.method + " " + request.path + " -> " +
                            std::to_string(response.status) + " " + response.body.substr(0, 200);
  check(response.status >= 200 && response.status < 500, "an answer the service gives on purpose",
        about);
  if (request.method == "HEAD") {
    check(response.body.empty(), "no body for HEAD", about);
    return 0;
  }
  if (response.status >= 400) {
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    check(body.is_object() && body.contains("error") && body["error"].is_string(), "a JSON error",
          about);
  } else if (response.contentType == "application/json" && response.status == 200) {
    check(nlohmann::json::accept(response.body), "a JSON answer", about);
  }
  return 0;
}
