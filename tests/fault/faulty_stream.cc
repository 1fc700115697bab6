/*
 * Each operation that can fail first asks the shared FaultPlan through next(), then either throws
 * FileError or goes on to the real stream or file system. One count runs across all streams and
 * the opener, so a failure point found in a counting run is met again only if the code under test
 * repeats the same operations in the same order. Streams hold references to the plan and to the
 * opener's live count, so both must outlive them.
 */
#include "faulty_stream.h"

#include "common/failure.h"

namespace qvx::internal::fault {

const char* nameOf(OpKind kind) {
  switch (kind) {
    case OpKind::Open:
      return "open";
    case OpKind::Replace:
      return "replace";
    case OpKind::Read:
      return "read";
    case OpKind::Write:
      return "write";
    case OpKind::Seek:
      return "seek";
    case OpKind::Flush:
      return "flush";
    case OpKind::Close:
      return "close";
  }
  return "?";
}

bool FaultPlan::next(OpKind op, bool writeMode) {
  // Returning before the count numbers reads alone: number 3 is the third read, whatever writes or
  // seeks come between.
  if (kind_ == FaultKind::ShortRead && op != OpKind::Read) return false;
  ++operations_;
  // countOnly sets at_ to 0, which the count has already passed here. Equality also limits a plan
  // to one failure, so clean-up and retries meet working streams.
  if (operations_ != at_) return false;
  fired_ = true;
  firedOp_ = op;
  firedWriteMode_ = writeMode;
  return true;
}

std::string FaultPlan::describe() const {
  std::string text = kind_ == FaultKind::ShortRead ? "short read #" : "failure #";
  text += std::to_string(at_);
  if (fired_) {
    text +=
        std::string(" (") + nameOf(firedOp_) + (firedWriteMode_ ? ", write mode)" : ", read mode)");
  }
  return text;
}

FaultyStream::FaultyStream(std::unique_ptr<Stream> inner, FaultPlan& plan, bool writeMode,
                           int& live)
    : inner_(std::move(inner)), plan_(plan), writeMode_(writeMode), live_(live) {
  ++live_;
}

FaultyStream::~FaultyStream() { --live_; }

void FaultyStream::maybeFail(OpKind op) {
  if (plan_.next(op, writeMode_)) throw FileError(FileCause::Generic, 5 /* EIO */);
}

void FaultyStream::flush() {
  maybeFail(OpKind::Flush);
  inner_->flush();
}

void FaultyStream::close() {
  // maybeFail would throw with the real stream still open, so abort comes first.
  if (plan_.next(OpKind::Close, writeMode_)) {
    inner_->abort();
    throw FileError(FileCause::Generic, 5);
  }
  inner_->close();
}

void FaultyStream::abort() noexcept { inner_->abort(); }

std::uint32_t FaultyStream::seekRelative(std::int32_t distance) {
  maybeFail(OpKind::Seek);
  return inner_->seekRelative(distance);
}

void FaultyStream::write(const void* data, std::uint32_t count) {
  maybeFail(OpKind::Write);
  inner_->write(data, count);
}

std::uint32_t FaultyStream::read(void* buffer, std::uint32_t count) {
  if (plan_.next(OpKind::Read, writeMode_)) {
    if (plan_.kind() == FaultKind::Raise) throw FileError(FileCause::Generic, 5);
    // Asking for less, rather than dropping bytes after a full read, keeps the real stream from
    // moving past data the caller never got. A request for 1 byte becomes one for 0.
    return inner_->read(buffer, count / 2);
  }
  return inner_->read(buffer, count);
}

std::uint32_t FaultyStream::seekAbsolute(std::uint32_t position) {
  maybeFail(OpKind::Seek);
  return inner_->seekAbsolute(position);
}

std::uint32_t FaultyStream::tell() { return inner_->tell(); }

std::unique_ptr<Stream> FaultyOpener::openForReading(const char* path) {
  if (plan_.next(OpKind::Open, false)) throw FileError(FileCause::Generic, 5);
  // If the real open throws, no wrapper is built and live_ stays unchanged.
  return std::make_unique<FaultyStream>(fileSystem().openForReading(path), plan_, false, live_);
}

std::unique_ptr<Stream> FaultyOpener::openForWriting(const char* path) {
  // Failing before the real open leaves a file already at the path untouched.
  if (plan_.next(OpKind::Open, true)) throw FileError(FileCause::Generic, 5);
  return std::make_unique<FaultyStream>(fileSystem().openForWriting(path), plan_, true, live_);
}

void FaultyOpener::replace(const char* from, const char* to) {
  if (plan_.next(OpKind::Replace, true)) throw FileError(FileCause::Generic, 5);
  fileSystem().replace(from, to);
}

void FaultyOpener::remove(const char* path) noexcept { fileSystem().remove(path); }

}  // namespace qvx::internal::fault
