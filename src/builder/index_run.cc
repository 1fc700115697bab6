#include "builder/index_run.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builder/progress.h"
#include "builder/record_array.h"
#include "builder/record_check.h"
#include "builder/source_record.h"
#include "builder/table_builder.h"
#include "codec/codec_settings.h"
#include "codec/codec_trainer.h"
#include "codec/name_codec.h"
#include "common/ascii.h"
#include "common/failure.h"
#include "common/normalise_name.h"
#include "common/state_code_converter.h"
#include "common/zip_key_converter.h"
#include "storage/index_header.h"
#include "storage/output_target.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

constexpr const char* kScanning = "Scanning data";
constexpr const char* kLoading = "Loading data";

// The streams and the new file of a run. Whatever way the run ends, open
// streams are closed without further writes and, unless the file was moved
// onto its target, the new file is gone: a file without a name goes with its
// writer, a named one is removed.
class RunFiles {
 public:
  RunFiles(StreamOpener& opener, const char* path) : opener_(opener), path_(path) {}
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    if (reader) reader->abort();
    if (writer) writer->abort();
    if (file_.named && !committed_) opener_.remove(file_.path.c_str());
  }

  // Refuses an output that exists and is not a regular file (after symbolic
  // links), and clears what killed builds left beside it.
  void openWriter() {
    file_.target = resolveOutputTarget(path_);
    removeStaleTemporaries(file_.target);
    writer = opener_.openTemporary(file_);
  }
  void openReader() { reader = opener_.openForReading(file_.path.c_str()); }
  // Closes the writer and moves the finished file onto the target.
  void commit() {
    writer->flush();
    opener_.nameTemporary(file_);
    std::unique_ptr<Stream> finished = std::move(writer);
    finished->close();
    opener_.replace(file_.path.c_str(), file_.target.c_str());
    committed_ = true;
  }

  std::unique_ptr<Stream> writer;
  std::unique_ptr<Stream> reader;

 private:
  StreamOpener& opener_;
  const char* path_;
  TemporaryFile file_;
  bool committed_ = false;
};

// The run's own progress record: one text per pass, the fraction of records
// handled so far.
class PassProgress {
 public:
  PassProgress(ProgressSink* sink, DataSource& source) : sink_(sink), source_(source) {}
  void start(const char* text) {
    info_.text = text;
    info_.fraction = 0.0f;
    report(sink_, info_);
  }
  void advance(std::uint32_t handled) {
    if (sink_ == nullptr) return;
    const std::uint32_t total = source_.RecordCount();  // asked anew each time
    info_.fraction = total == 0 ? 0.0f : static_cast<float>(static_cast<double>(handled) / total);
    report(sink_, info_);
  }

 private:
  ProgressSink* sink_;
  DataSource& source_;
  ProgressInfo info_ = {nullptr, 0.0f};
};

// True when text, upper-cased, is expected.
bool equalsUpperCased(const std::string& text, const char* expected) {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (expected[i] == '\0' || upperAscii(text[i]) != expected[i]) return false;
  }
  return expected[i] == '\0';
}

// The two bytes NormaliseCode reads, taken from a text without reading past
// its terminator: an empty or one-character text is padded with zeros.
void codeBytes(const char* text, char out[2]) {
  out[0] = text[0];
  out[1] = text[0] != '\0' ? text[1] : '\0';
}

// A stored key must give back its city and its state (a source that changed
// a record between the passes could give one the model cannot code back).
bool roundTrips(NameCodec& codec, const std::uint8_t* key, const std::string& cityName,
                const std::uint8_t* cityState) {
  char city[kExpandedCitySize];
  char state[3];
  return codec.expandKey(key, city, state) != 0 && equalsUpperCased(cityName, city) &&
         std::uint8_t(state[0]) == cityState[0] && std::uint8_t(state[1]) == cityState[1];
}

}  // namespace

std::int32_t runIndexBuild(StreamOpener& opener, DataSource& source, const DataDate& date,
                           const char* path, CancelFlag* cancel, ProgressSink* progress) {
  // 1. Counting.
  const std::uint32_t n = source.RecordCount();
  if (n == 0) return CreateNoRecords;
  RecordCheck check(progress, n);
  if (n > kMaxTableRecords) {
    check.refuseSource(std::to_string(n) + " records; an index holds at most " +
                       std::to_string(kMaxTableRecords));
  }
  check.requireDate(date);

  // 2. The run's objects.
  CodecTrainer trainer(kIndexCodecSettings);
  NameCodec codec;
  IndexHeader header;
  RecordArray array;
  TableBuilder builder;
  const StateCodeConverter states;
  const ZipKeyConverter zips;
  PassProgress passProgress(progress, source);
  RunFiles files(opener, path);

  // 3 to 7. Scanning: train the codec on every key text.
  if (isCancelled(cancel)) return CreateCancelled;
  passProgress.start(kScanning);
  trainer.start();
  std::string text;  // the record's key text, then its city name
  {
    std::uint32_t i = 0;
    const char* cityState = nullptr;
    const char* city = nullptr;
    const char* zip5 = nullptr;
    while (source.ScanNext(&cityState, &city, &zip5) != 0) {
      if (i == n) check.refuseSource("more records than RecordCount in the first pass");
      check.requireScanned(i + 1, cityState, city, text);
      AppendNormalisedName(cityState, text);
      for (char& c : text) c = upperAscii(c);
      trainer.addKey(text.c_str());
      ++i;
      if (isCancelled(cancel)) {
        trainer.finish();
        return CreateCancelled;
      }
      passProgress.advance(i);
    }
    if (i != n) check.refuseSource("fewer records than RecordCount in the first pass");
  }
  // finish reports with -1 the one failure it catches: memory running out.
  if (trainer.finish() < 0) throw MemoryError();

  // 8. The model, written after a header that only reserves its place, then
  // the header again with the codec block that storeModel filled.
  files.openWriter();
  Stream& writer = *files.writer;
  writer.seekAbsolute(0);
  header.writeTo(writer);
  writer.flush();
  trainer.storeModel(writer, header.codec);
  writer.flush();
  const std::uint32_t tablesStart = writer.tell();
  writer.seekAbsolute(0);
  header.writeTo(writer);
  writer.flush();

  // 9. The model read back from the file, so keys are coded as readers will
  // decode them.
  files.openReader();
  files.reader->seekAbsolute(0);
  header.readFrom(*files.reader);
  codec.loadModel(header.codec, *files.reader);
  files.reader->close();
  files.reader.reset();

  // 10 to 13. Loading: one SourceRecord per source record.
  if (isCancelled(cancel)) return CreateCancelled;
  passProgress.start(kLoading);
  const std::uint32_t m = source.RecordCount();
  if (m != n) check.refuseSource("RecordCount changed between the passes");
  array.init(m);
  {
    std::vector<bool> zipSeen(kMaxZip + 1, false);
    std::uint8_t record[kSourceRecordSize] = {};
    // The city and state code bytes whose key record holds: a record with
    // the same ones gets the same key, already coded and checked.
    std::string keyCity;
    char keyCode[2] = {};
    bool keyHeld = false;
    std::uint32_t i = 0;
    const char* zipState = nullptr;
    const char* cityState = nullptr;
    const char* city = nullptr;
    const char* zip5 = nullptr;
    while (source.LoadNext(&zipState, &cityState, &city, &zip5) != 0) {
      if (i == m) check.refuseSource("more records than RecordCount in the second pass");
      check.requireLoaded(i + 1, zipState, cityState, city, zip5, text);
      char code[2];
      codeBytes(zipState, code);
      states.NormaliseCode(code, reinterpret_cast<char*>(recordZipState(record)));
      codeBytes(cityState, code);
      states.NormaliseCode(code, reinterpret_cast<char*>(recordCityState(record)));
      if (!keyHeld || text != keyCity || code[0] != keyCode[0] || code[1] != keyCode[1]) {
        keyHeld = false;
        if (codec.compressKey(text.c_str(), cityState, recordKey(record)) == 0) {
          check.refuseRecord(i + 1, zip5, city, cityState,
                             "the city and state take more than the 22 bytes of a coded key");
        }
        if (!roundTrips(codec, recordKey(record), text, recordCityState(record))) {
          check.refuseRecord(i + 1, zip5, city, cityState,
                             "the coded key does not give back the city and state");
        }
        std::swap(keyCity, text);
        keyCode[0] = code[0];
        keyCode[1] = code[1];
        keyHeld = true;
      }
      std::uint32_t zip = 0;
      zips.Parse(zip5, zip);
      if (zipSeen[zip])
        check.refuseRecord(i + 1, zip5, city, cityState, "the ZIP code occurs twice");
      zipSeen[zip] = true;
      setRecordZip(record, zip);
      array.set(i, record);
      ++i;
      if (isCancelled(cancel)) return CreateCancelled;
      passProgress.advance(i);
    }
    if (i != m) check.refuseSource("fewer records than RecordCount in the second pass");
  }

  // 14. The tables.
  writer.seekAbsolute(tablesStart);
  builder.attach(array);
  if (builder.build(writer, header, cancel, progress) == 0) return CreateCancelled;

  // 15. The final header; only now does the file take its name.
  writer.seekAbsolute(0);
  header.setDataDate(date);
  header.writeTo(writer);
  files.commit();
  return CreateOk;
}

}  // namespace qvx::internal
