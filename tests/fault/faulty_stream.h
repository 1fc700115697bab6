// Streams that fail on purpose.
//
// A FaultPlan counts the operations that can fail across every stream a
// FaultyOpener hands out (and the opener's own opens and replaces), and
// fails the one whose number it is given. Counting a clean run first gives
// the number of failure points; failing each in turn drives the code under
// test through every one of them.
//
// Operations that count: openForReading, openForWriting, replace; and of each
// stream read, write, seekAbsolute, seekRelative, flush, close. tell and
// abort never fail and do not count.
#ifndef QVX_TESTS_FAULT_FAULTY_STREAM_H
#define QVX_TESTS_FAULT_FAULTY_STREAM_H

#include <cstdint>
#include <memory>
#include <string>

#include "storage/stream.h"
#include "storage/stream_opener.h"

namespace qvx::internal::fault {

enum class FaultKind {
  Raise,      // the operation raises FileError without doing anything
  ShortRead,  // only reads count; the chosen one returns half of what it could
};

enum class OpKind { Open, Replace, Read, Write, Seek, Flush, Close };

const char* nameOf(OpKind kind);

class FaultPlan {
 public:
  // Counts without failing: every operation, or with ShortRead only reads.
  void countOnly(FaultKind kind = FaultKind::Raise) { reset(0, kind); }
  // Fails operation number `at` (1-based) in the way `kind` says.
  void failAt(std::uint64_t at, FaultKind kind) { reset(at, kind); }

  // Called by the streams and the opener before each operation; true when
  // this one is to fail. writeMode: the stream (or open) is for writing.
  bool next(OpKind op, bool writeMode);

  std::uint64_t operations() const { return operations_; }
  bool fired() const { return fired_; }
  // What failed, for messages.
  OpKind firedOp() const { return firedOp_; }
  bool firedInWriteMode() const { return firedWriteMode_; }
  FaultKind kind() const { return kind_; }
  std::string describe() const;

 private:
  void reset(std::uint64_t at, FaultKind kind) {
    at_ = at;
    kind_ = kind;
    operations_ = 0;
    fired_ = false;
  }

  std::uint64_t at_ = 0;
  FaultKind kind_ = FaultKind::Raise;
  std::uint64_t operations_ = 0;
  bool fired_ = false;
  OpKind firedOp_ = OpKind::Open;
  bool firedWriteMode_ = false;
};

// Wraps a real stream and fails when its plan says so. A failed close still
// closes the real stream, as a close that reports an error does.
class FaultyStream : public Stream {
 public:
  FaultyStream(std::unique_ptr<Stream> inner, FaultPlan& plan, bool writeMode, int& live);
  ~FaultyStream() override;

  void flush() override;
  void close() override;
  void abort() noexcept override;
  std::uint32_t seekRelative(std::int32_t distance) override;
  void write(const void* data, std::uint32_t count) override;
  std::uint32_t read(void* buffer, std::uint32_t count) override;
  std::uint32_t seekAbsolute(std::uint32_t position) override;
  std::uint32_t tell() override;

 private:
  void maybeFail(OpKind op);

  std::unique_ptr<Stream> inner_;
  FaultPlan& plan_;
  bool writeMode_;
  int& live_;
};

// The real file system, with every stream wrapped in a FaultyStream.
class FaultyOpener : public StreamOpener {
 public:
  explicit FaultyOpener(FaultPlan& plan) : plan_(plan) {}

  std::unique_ptr<Stream> openForReading(const char* path) override;
  std::unique_ptr<Stream> openForWriting(const char* path) override;
  void replace(const char* from, const char* to) override;
  void remove(const char* path) noexcept override;

  // Streams handed out and not yet destroyed.
  int liveStreams() const { return live_; }

 private:
  FaultPlan& plan_;
  int live_ = 0;
};

}  // namespace qvx::internal::fault

#endif  // QVX_TESTS_FAULT_FAULTY_STREAM_H
