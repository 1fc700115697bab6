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

// The two bytes normalizeCode reads, taken from a text without reading past
// its terminator: an empty or one-character text is padded with zeros.
void codeBytes(const char* text, char out[2]) {
  out[0] = text[0];
  out[1] = text[0] != '\0' ? text[1] : '\0';
}

// A state code that the checks found to be two letters, stored upper-cased.
void storeCode(const char* code, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(upperAscii(code[0]));
  out[1] = static_cast<std::uint8_t>(upperAscii(code[1]));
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

// The coded keys of the load pass. A record with the same normalized city
// and state bytes as the one before it gets the same key, already coded and
// checked; any other is coded anew and refused when its key would not fit
// or would not give back its city and state.
class KeyCoder {
 public:
  explicit KeyCoder(NameCodec& codec) : codec_(codec) {}

  // Puts the key of record number into record, whose CSTATE is set
  // already. normalizedCity is its normalized city (its contents may be
  // swapped out), zip5, city and cityState its texts as given.
  void code(const RecordCheck& check, std::uint32_t number, const char* zip5, const char* city,
            const char* cityState, std::string& normalizedCity, std::uint8_t* record) {
    char code[2];
    codeBytes(cityState, code);
    if (!held_ || normalizedCity != heldCity_ || code[0] != heldCode_[0] ||
        code[1] != heldCode_[1]) {
      held_ = false;
      if (codec_.compressKey(normalizedCity.c_str(), cityState, heldKey_) == 0) {
        check.refuseRecord(number, zip5, city, cityState,
                           "the city and state take more than the 22 bytes of a coded key");
      }
      if (!roundTrips(codec_, heldKey_, normalizedCity, recordCityState(record))) {
        check.refuseRecord(number, zip5, city, cityState,
                           "the coded key does not give back the city and state");
      }
      std::swap(heldCity_, normalizedCity);
      heldCode_[0] = code[0];
      heldCode_[1] = code[1];
      held_ = true;
    }
    std::memcpy(recordKey(record), heldKey_, kCodedKeySize);
  }

 private:
  NameCodec& codec_;
  // The last key coded, and the normalized city and state bytes it codes.
  std::uint8_t heldKey_[kCodedKeySize] = {};
  std::string heldCity_;
  char heldCode_[2] = {};
  bool held_ = false;
};

// Refuses a source the format cannot hold before anything else is done.
void requireSource(const RecordCheck& check, std::uint32_t n, const DataDate& date) {
  if (n > kMaxTableRecords) {
    check.refuseSource(std::to_string(n) + " records; an index holds at most " +
                       std::to_string(kMaxTableRecords));
  }
  check.requireDate(date);
}

// The first pass: every record checked and its key text fed to the trainer.
// Returns false when the cancel flag stopped it (the trainer is finished
// then too).
bool scanPass(DataSource& source, std::uint32_t n, RecordCheck& check, CodecTrainer& trainer,
              CancelFlag* cancel, PassProgress& passProgress) {
  passProgress.start(kScanning);
  trainer.start();
  std::string text;  // the record's key text
  std::uint32_t i = 0;
  const char* cityState = nullptr;
  const char* city = nullptr;
  const char* zip5 = nullptr;
  while (source.ScanNext(&cityState, &city, &zip5) != 0) {
    if (i == n) check.refuseSource("more records than RecordCount in the first pass");
    check.requireScanned(i + 1, cityState, city, text);
    text.append(cityState, 2);  // two letters, as requireScanned made sure
    for (char& c : text) c = upperAscii(c);
    trainer.addKey(text.c_str());
    ++i;
    if (isCancelled(cancel)) {
      trainer.finish();
      return false;
    }
    passProgress.advance(i);
  }
  if (i != n) check.refuseSource("fewer records than RecordCount in the first pass");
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

// The model read back from the file, so that keys are coded as readers will
// decode them.
void readModelBack(RunFiles& files, IndexHeader& header, NameCodec& codec) {
  files.openReader();
  files.reader->seekAbsolute(0);
  header.readFrom(*files.reader);
  codec.loadModel(header.codec, *files.reader);
  files.reader->close();
  files.reader.reset();
}

// The second pass: every record checked and turned into a SourceRecord in
// array. Returns false when the cancel flag stopped it.
bool loadPass(DataSource& source, std::uint32_t n, RecordCheck& check, NameCodec& codec,
              RecordArray& array, CancelFlag* cancel, PassProgress& passProgress) {
  passProgress.start(kLoading);
  const std::uint32_t m = source.RecordCount();
  if (m != n) check.refuseSource("RecordCount changed between the passes");
  array.init(m);
  KeyCoder keys(codec);
  std::string text;  // the record's normalized city
  std::uint8_t record[kSourceRecordSize] = {};
  std::uint32_t i = 0;
  const char* zipState = nullptr;
  const char* cityState = nullptr;
  const char* city = nullptr;
  const char* zip5 = nullptr;
  while (source.LoadNext(&zipState, &cityState, &city, &zip5) != 0) {
    if (i == m) check.refuseSource("more records than RecordCount in the second pass");
    check.requireLoaded(i + 1, zipState, cityState, city, zip5, text);
    storeCode(zipState, recordZipState(record));
    storeCode(cityState, recordCityState(record));
    keys.code(check, i + 1, zip5, city, cityState, text, record);
    setRecordZip(record, check.requireNewZip(i + 1, zip5, city, cityState));
    array.set(i, record);
    ++i;
    if (isCancelled(cancel)) return false;
    passProgress.advance(i);
  }
  if (i != m) check.refuseSource("fewer records than RecordCount in the second pass");
  return true;
}

// The tables, from tablesStart on. Returns false when the cancel flag
// stopped the table builder.
bool writeTables(Stream& writer, std::uint32_t tablesStart, RecordArray& array, IndexHeader& header,
                 CancelFlag* cancel, ProgressSink* progress) {
  writer.seekAbsolute(tablesStart);
  return buildTables(array, writer, header, cancel, progress);
}

// The final header; only now does the file take its name.
void finishFile(RunFiles& files, IndexHeader& header, const DataDate& date) {
  files.writer->seekAbsolute(0);
  header.setDataDate(date);
  header.writeTo(*files.writer);
  files.commit();
}

}  // namespace

std::int32_t runIndexBuild(StreamOpener& opener, DataSource& source, const DataDate& date,
                           const char* path, CancelFlag* cancel, ProgressSink* progress) {
  const std::uint32_t n = source.RecordCount();
  if (n == 0) return CreateNoRecords;
  RecordCheck check(progress, n);
  requireSource(check, n, date);

  RunFiles files(opener, path);
  PassProgress passProgress(progress, source);
  CodecTrainer trainer(kIndexCodecSettings);
  if (isCancelled(cancel)) return CreateCancelled;
  if (!scanPass(source, n, check, trainer, cancel, passProgress)) return CreateCancelled;

  IndexHeader header;
  NameCodec codec;
  files.openWriter();
  const std::uint32_t tablesStart = writeModel(*files.writer, trainer, header);
  readModelBack(files, header, codec);

  RecordArray array;
  if (isCancelled(cancel)) return CreateCancelled;
  if (!loadPass(source, n, check, codec, array, cancel, passProgress)) return CreateCancelled;
  if (!writeTables(*files.writer, tablesStart, array, header, cancel, progress)) {
    return CreateCancelled;
  }
  finishFile(files, header, date);
  return CreateOk;
}

}  // namespace qvx::internal
