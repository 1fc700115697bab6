#include "builder/index_run.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builder/progress.h"
#include "builder/record_array.h"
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
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

constexpr const char* kScanning = "Scanning data";
constexpr const char* kLoading = "Loading data";

// A name in the target's directory that no other run of this process or of
// another process uses at the same time.
std::string temporaryPathFor(const char* path) {
  static std::atomic<std::uint32_t> counter{0};
  return std::string(path) + ".tmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

// The streams and the temporary file of a run. Whatever way the run ends,
// open streams are closed without further writes and, unless the file was
// moved onto its path, the temporary file is removed.
class RunFiles {
 public:
  RunFiles(StreamOpener& opener, const char* path)
      : opener_(opener), temporaryPath_(temporaryPathFor(path)) {}
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    if (reader) reader->abort();
    if (writer) writer->abort();
    if (created_ && !committed_) opener_.remove(temporaryPath_.c_str());
  }

  void openWriter() {
    created_ = true;  // a failed open may still have created the file
    writer = opener_.openForWriting(temporaryPath_.c_str());
  }
  void openReader() { reader = opener_.openForReading(temporaryPath_.c_str()); }
  // Closes the writer and moves the finished file onto path.
  void commit(const char* path) {
    writer->flush();
    std::unique_ptr<Stream> finished = std::move(writer);
    finished->close();
    opener_.replace(temporaryPath_.c_str(), path);
    committed_ = true;
  }

  std::unique_ptr<Stream> writer;
  std::unique_ptr<Stream> reader;

 private:
  StreamOpener& opener_;
  const std::string temporaryPath_;
  bool created_ = false;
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

void requireText(const char* text) {
  if (text == nullptr) throw UserError();
}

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

// Replaces name by the normalised city. City names that normalise to nothing
// would give keys that expand to no city, so their records are refused.
void normaliseCity(const char* city, std::string& name) {
  name.clear();
  AppendNormalisedName(city, name);
  if (name.empty()) throw UserError();
}

// A stored key must give back its city and its state: a state text of fewer
// than two characters, or one whose first two bytes the model never saw
// (white space that the first pass trimmed), would expand to a different
// city and state, so such a record is refused.
void requireRoundTrip(NameCodec& codec, const std::uint8_t* key, const std::string& cityName,
                      const std::uint8_t* cityState) {
  char city[kExpandedCitySize];
  char state[3];
  if (codec.expandKey(key, city, state) == 0 || !equalsUpperCased(cityName, city) ||
      std::uint8_t(state[0]) != cityState[0] || std::uint8_t(state[1]) != cityState[1]) {
    throw UserError();
  }
}

// The first pass: trains the codec on every record's key text. Returns false
// when the cancel flag stopped it (the trainer is finished then too).
bool scanPass(DataSource& source, std::uint32_t n, CodecTrainer& trainer, CancelFlag* cancel,
              PassProgress& passProgress) {
  passProgress.start(kScanning);
  trainer.start();
  std::string text;  // the record's key text
  std::uint32_t i = 0;
  const char* cityState = nullptr;
  const char* city = nullptr;
  const char* zip5 = nullptr;
  while (source.ScanNext(&cityState, &city, &zip5) != 0) {
    if (i == n) throw UserError();  // more records than RecordCount
    requireText(cityState);
    requireText(city);
    normaliseCity(city, text);
    AppendNormalisedName(cityState, text);
    for (char& c : text) c = upperAscii(c);
    trainer.addKey(text.c_str());
    ++i;
    if (isCancelled(cancel)) {
      trainer.finish();
      return false;
    }
    passProgress.advance(i);
  }
  if (i != n) throw UserError();  // fewer records than RecordCount
  // finish reports with -1 the one failure it catches: memory running out.
  if (trainer.finish() < 0) throw MemoryError();
  return true;
}

// The model, written after a header that only reserves its place, then the
// header again with the codec block that storeModel filled. Returns the
// position where the tables begin.
std::uint32_t writeModel(Stream& writer, CodecTrainer& trainer, IndexHeader& header) {
  writer.seekAbsolute(0);
  header.writeTo(writer);
  writer.flush();
  trainer.storeModel(writer, header.codec);
  writer.flush();
  const std::uint32_t tablesStart = writer.tell();
  writer.seekAbsolute(0);
  header.writeTo(writer);
  writer.flush();
  return tablesStart;
}

// The model read back from the file, so keys are coded as readers will
// decode them.
void readModelBack(RunFiles& files, IndexHeader& header, NameCodec& codec) {
  files.openReader();
  files.reader->seekAbsolute(0);
  header.readFrom(*files.reader);
  codec.loadModel(header.codec, *files.reader);
  files.reader->close();
  files.reader.reset();
}

// The second pass: one SourceRecord per source record into array. Returns
// false when the cancel flag stopped it. The table builder refuses ZIP
// numbers above the largest or met twice.
bool loadPass(DataSource& source, std::uint32_t n, NameCodec& codec, RecordArray& array,
              CancelFlag* cancel, PassProgress& passProgress) {
  const StateCodeConverter states;
  const ZipKeyConverter zips;
  passProgress.start(kLoading);
  const std::uint32_t m = source.RecordCount();
  if (m != n) throw UserError();
  array.init(m);
  std::string text;  // the record's city name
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
    if (i == m) throw UserError();  // more records than RecordCount
    requireText(zipState);
    requireText(cityState);
    requireText(city);
    requireText(zip5);
    char code[2];
    codeBytes(zipState, code);
    states.NormaliseCode(code, reinterpret_cast<char*>(recordZipState(record)));
    codeBytes(cityState, code);
    states.NormaliseCode(code, reinterpret_cast<char*>(recordCityState(record)));
    normaliseCity(city, text);
    if (!keyHeld || text != keyCity || code[0] != keyCode[0] || code[1] != keyCode[1]) {
      keyHeld = false;
      if (codec.compressKey(text.c_str(), cityState, recordKey(record)) == 0) {
        throw UserError();  // the coded key would not fit its 22 bytes
      }
      requireRoundTrip(codec, recordKey(record), text, recordCityState(record));
      std::swap(keyCity, text);
      keyCode[0] = code[0];
      keyCode[1] = code[1];
      keyHeld = true;
    }
    std::uint32_t zip = 0;
    zips.Parse(zip5, zip);
    setRecordZip(record, zip);
    array.set(i, record);
    ++i;
    if (isCancelled(cancel)) return false;
    passProgress.advance(i);
  }
  if (i != m) throw UserError();  // fewer records than RecordCount
  return true;
}

}  // namespace

std::int32_t runIndexBuild(StreamOpener& opener, DataSource& source, const DataDate& date,
                           const char* path, CancelFlag* cancel, ProgressSink* progress) {
  const std::uint32_t n = source.RecordCount();
  if (n == 0) return CreateNoRecords;
  if (n > kMaxTableRecords) throw UserError();

  CodecTrainer trainer(kIndexCodecSettings);
  NameCodec codec;
  IndexHeader header;
  RecordArray array;
  PassProgress passProgress(progress, source);
  RunFiles files(opener, path);

  if (isCancelled(cancel)) return CreateCancelled;
  if (!scanPass(source, n, trainer, cancel, passProgress)) return CreateCancelled;

  files.openWriter();
  Stream& writer = *files.writer;
  const std::uint32_t tablesStart = writeModel(writer, trainer, header);
  readModelBack(files, header, codec);

  if (isCancelled(cancel)) return CreateCancelled;
  if (!loadPass(source, n, codec, array, cancel, passProgress)) return CreateCancelled;

  writer.seekAbsolute(tablesStart);
  TableBuilder builder;
  builder.attach(array);
  if (builder.build(writer, header, cancel, progress) == 0) return CreateCancelled;

  // The final header; only now does the file take its name.
  writer.seekAbsolute(0);
  header.setDataDate(date);
  header.writeTo(writer);
  files.commit(path);
  return CreateOk;
}

}  // namespace qvx::internal
