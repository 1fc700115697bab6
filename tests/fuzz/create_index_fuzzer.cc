// CreateIndex over a data source the fuzzer chooses: its record count, texts
// of any bytes and lengths, passes that deliver more or fewer records than
// the count says, a cancel at any poll, a file already at the path.
//
// Whatever the run returns: no crash or leak, a result code of the creator,
// no stray file left in the directory, and the earlier file at the path
// untouched unless the run succeeded. When it returns 0: the source was one
// the creator must accept, and the index answers every record it accepted.
//
// Input (see ByteReader): mode byte, count word, scan and load deltas, cancel
// poll, date, record count, then per record ZIP5, CITY, CSTATE, ZSTATE.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace qvx::fuzz;

enum Mode : std::uint8_t {
  kCountMask = 3,         // 0, 3: exact; 1: exact plus a signed byte; 2: any word
  kCancel = 1 << 2,       // poll number cancelAt reports a cancel
  kProgress = 1 << 3,     // a progress sink is given
  kEarlierFile = 1 << 4,  // a file is at the path before the run
};

constexpr std::size_t kMaxRecords = 96;

// Delivers the records; each pass may stop early or run on with repeats.
class FuzzSource : public qvx::DataSource {
 public:
  FuzzSource(const std::vector<SourceRecord>& records, std::uint32_t count, std::size_t scanTotal,
             std::size_t loadTotal)
      : records_(records), count_(count), scanTotal_(scanTotal), loadTotal_(loadTotal) {}

  std::uint32_t RecordCount() override { return count_; }

  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    if (scanned_ == scanTotal_) return 0;
    const SourceRecord& r = records_[scanned_++ % records_.size()];
    *cityState = r.cityState.c_str();
    *city = r.city.c_str();
    *zip5 = r.zip5.c_str();
    return 1;
  }

  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    if (loaded_ == loadTotal_) return 0;
    const SourceRecord& r = records_[loaded_++ % records_.size()];
    *zipState = r.zipState.c_str();
    *cityState = r.cityState.c_str();
    *city = r.city.c_str();
    *zip5 = r.zip5.c_str();
    return 1;
  }

  std::size_t scanned() const { return scanned_; }
  std::size_t loaded() const { return loaded_; }

 private:
  const std::vector<SourceRecord>& records_;
  std::uint32_t count_;
  std::size_t scanTotal_;
  std::size_t loadTotal_;
  std::size_t scanned_ = 0;
  std::size_t loaded_ = 0;
};

class FuzzCancel : public qvx::CancelFlag {
 public:
  explicit FuzzCancel(std::uint32_t at) : at_(at) {}
  std::int32_t IsCancelled() override {
    if (++polls_ != at_) return 0;
    fired_ = true;
    return 1;
  }
  std::uint32_t polls() const { return polls_; }
  bool fired() const { return fired_; }

 private:
  std::uint32_t at_;
  std::uint32_t polls_ = 0;
  bool fired_ = false;
};

class FuzzProgress : public qvx::ProgressSink {
 public:
  int Report(const qvx::ProgressInfo* info, std::int32_t) override {
    check(info != nullptr && info->text != nullptr, "progress report without a text");
    check(std::memchr(info->text, '\0', 256) != nullptr, "progress text not terminated");
    check(std::isfinite(info->fraction), "progress fraction not finite");
    ++reports_;
    return 0;
  }
  std::uint32_t reports() const { return reports_; }

 private:
  std::uint32_t reports_ = 0;
};

// The C-string view of a text: what the library sees of it.
std::string cText(const std::string& text) { return std::string(text.c_str()); }

std::string code(const std::string& text) { return upper(text.substr(0, 2)); }

// A record whose answers the model predicts: its state codes are two bytes
// that name normalization leaves alone, so training and coding see one key.
bool isClean(const SourceRecord& r) {
  return r.cityState.size() == 2 && r.zipState.size() == 2 &&
         normalizeName(r.cityState) == r.cityState;
}

bool isFiveDigits(const std::string& text) {
  return text.size() == 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isTwoLetters(const std::string& text) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return text.size() == 2 && letter(text[0]) && letter(text[1]);
}

bool holdsControlByte(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

bool isCalendarDay(const qvx::DataDate& date) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
    return false;
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  if (date.month == 2 && !leap) return date.day <= 28;
  return date.day <= kDays[date.month - 1];
}

// Why the creator must refuse these records, or empty when it may accept.
std::string mustRefuse(const std::vector<SourceRecord>& records, std::uint32_t count,
                       std::size_t scanned, std::size_t loaded, const qvx::DataDate& date) {
  if (!isCalendarDay(date)) return "a date that is no calendar day";
  if (scanned != count || loaded != count) return "record count disagrees with the records";
  if (count > 65535) return "more records than the format holds";
  std::set<std::uint32_t> zips;
  std::set<std::string> cityStates;
  for (const SourceRecord& r : records) cityStates.insert(code(r.cityState));
  for (const SourceRecord& r : records) {
    if (!isFiveDigits(r.zip5)) return "ZIP code that is not five digits";
    if (!zips.insert(parseZip(r.zip5.c_str())).second) return "ZIP number occurs twice";
    if (normalizeName(r.city).empty()) return "empty city";
    if (holdsControlByte(normalizeName(r.city))) return "city with a control byte";
    if (!isTwoLetters(r.cityState) || !isTwoLetters(r.zipState))
      return "state that is not two letters";
    if (cityStates.count(code(r.zipState)) == 0) return "ZSTATE that is no CSTATE";
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDirectory directory;
  static const std::vector<std::uint8_t> kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'};
  static const std::string path = directory.path() + "/out.idx";
  // Every input ends with the directory holding nothing or out.idx alone
  // (checked below), so removing that file empties it.
  unlink(path.c_str());

  ByteReader in(data, size);
  const std::uint8_t mode = in.byte();
  const std::uint32_t countWord = in.u32();
  const auto scanDelta = static_cast<std::int8_t>(in.byte());
  const auto loadDelta = static_cast<std::int8_t>(in.byte());
  const std::uint16_t cancelAt = in.u16();
  qvx::DataDate date;
  date.day = in.byte();
  date.month = in.byte();
  date.year = in.u16();
  const std::size_t n = in.byte() % (kMaxRecords + 1);
  std::vector<SourceRecord> records;
  records.reserve(n);
  for (std::size_t i = 0; i < n && in.remaining() > 0; ++i) {
    SourceRecord& r = records.emplace_back();
    r.zip5 = cText(in.text(16));
    r.city = cText(in.text(300));
    r.cityState = cText(in.text(4));
    r.zipState = cText(in.text(4));
  }

  std::uint32_t count = static_cast<std::uint32_t>(records.size());
  if ((mode & kCountMask) == 1)
    count += static_cast<std::uint32_t>(static_cast<std::int8_t>(countWord));
  if ((mode & kCountMask) == 2) count = countWord;
  const std::size_t scanTotal = records.empty()
                                    ? 0
                                    : static_cast<std::size_t>(std::max<int>(
                                          0, static_cast<int>(records.size()) + scanDelta));
  const std::size_t loadTotal = records.empty()
                                    ? 0
                                    : static_cast<std::size_t>(std::max<int>(
                                          0, static_cast<int>(records.size()) + loadDelta));

  std::vector<std::string> before;
  if (mode & kEarlierFile) {
    writeWholeFile(path, kEarlier);
    before.push_back("out.idx");
  }

  FuzzSource source(records, count, scanTotal, loadTotal);
  FuzzCancel cancel(cancelAt);
  FuzzProgress progress;
  qvx::IndexCreator* creator = nullptr;
  check(OpenQVXIDXCreator(&creator) == qvx::ResultOk && creator != nullptr, "OpenQVXIDXCreator");
  const std::int32_t rc =
      creator->CreateIndex(&source, &date, path.c_str(), (mode & kCancel) ? &cancel : nullptr,
                           (mode & kProgress) ? &progress : nullptr);
  delete creator;

  static const std::set<std::int32_t> codes = {qvx::CreateOk,          qvx::CreateCancelled,
                                               qvx::CreateNoRecords,   qvx::CreateFailed,
                                               qvx::CreateMemoryError, qvx::CreateFileError};
  check(codes.count(rc) == 1, "CreateIndex result", std::to_string(rc));
  if (count == 0) {
    check(rc == qvx::CreateNoRecords, "a count of 0 did not give 2", std::to_string(rc));
    check(source.scanned() == 0 && cancel.polls() == 0 && progress.reports() == 0,
          "a count of 0 went on to use the source, flag or sink");
  }
  if (cancel.fired())
    check(rc == qvx::CreateCancelled, "a cancel did not give 1", std::to_string(rc));

  if (rc != qvx::CreateOk) {
    check(directory.entries() == before, "a failed run left or removed a file");
    if (mode & kEarlierFile)
      check(readWholeFile(path) == kEarlier, "a failed run changed the earlier file");
    return 0;
  }

  // The index holds only what the second pass delivered: a short pass never
  // reached the last records, a long one started over (repeated ZIP codes).
  // (Most passes deliver the records once each: those are used as they are.)
  std::vector<SourceRecord> repeated;
  if (source.loaded() != records.size()) {
    repeated.reserve(source.loaded());
    for (std::size_t i = 0; i < source.loaded(); ++i)
      repeated.push_back(records[i % records.size()]);
  }
  const std::vector<SourceRecord>& delivered =
      source.loaded() == records.size() ? records : repeated;
  const std::string refusal = mustRefuse(delivered, count, source.scanned(), source.loaded(), date);
  check(refusal.empty(), "CreateIndex accepted a source it must refuse:", refusal);
  check(directory.entries() == std::vector<std::string>{"out.idx"}, "stray files after a build");

  qvx::Converter* conv = nullptr;
  const std::int32_t opened = OpenQVXConverter(path.c_str(), &conv);
  check(opened == qvx::ResultOk, "a built index does not open", std::to_string(opened));
  const qvx::DataDate* stored = conv->GetDataDate();
  check(stored->day == date.day && stored->month == date.month && stored->year == date.year,
        "the index reports another date than it was given");

  bool clean = true;
  for (const SourceRecord& r : delivered) clean = clean && isClean(r);
  if (clean) {
    AnswerModel(delivered).checkEveryRecord(*conv);
  } else {
    // State codes outside the host's contract: the model cannot say where
    // each query leads, but every ZIP code must still give back its city and
    // its state as the source gave them.
    for (const SourceRecord& r : delivered) {
      const char* text = nullptr;
      const std::int32_t city = conv->CityOfZipCode(r.zip5.c_str(), &text);
      check(city == qvx::ResultOk, "CityOfZipCode of an accepted record",
            r.zip5 + " returned " + std::to_string(city));
      check(std::string(text) == upper(normalizeName(r.city)),
            "CityOfZipCode text of an accepted record", r.zip5 + ": '" + text + "'");
      text = nullptr;
      const std::int32_t state = conv->StateOfZipCode(r.zip5.c_str(), &text);
      check(state == qvx::ResultOk, "StateOfZipCode of an accepted record",
            r.zip5 + " returned " + std::to_string(state));
      check(std::string(text) == code(r.zipState), "StateOfZipCode text of an accepted record",
            r.zip5 + ": '" + text + "'");
    }
  }
  delete conv;
  return 0;
}
