// FailingOpener: the file system, except that the n-th file operation of a
// build (an open, a stream operation of any stream it opened, a replace)
// raises FileError. Counts every operation, so a test can first count a whole
// build and then fail each operation in turn.
#ifndef QVX_TESTS_BUILDER_FAILING_OPENER_H
#define QVX_TESTS_BUILDER_FAILING_OPENER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "storage/stream_opener.h"

namespace qvx::internal::testing {

class FailingOpener : public StreamOpener {
 public:
  explicit FailingOpener(std::uint32_t failAt = 0) : failAt(failAt) {}

  // Raises FileError when this is the failAt-th operation (1-based).
  void step() {
    if (++operations == failAt) throw FileError(FileCause::Generic, -1, "injected");
  }

  std::unique_ptr<Stream> openForReading(const char* path) override {
    step();
    return std::make_unique<CountingStream>(*this, fileSystem().openForReading(path));
  }
  std::unique_ptr<Stream> openForWriting(const char* path) override {
    written.push_back(path);
    step();
    return std::make_unique<CountingStream>(*this, fileSystem().openForWriting(path));
  }
  void replace(const char* from, const char* to) override {
    step();
    fileSystem().replace(from, to);
  }
  void remove(const char* path) noexcept override {
    removed.push_back(path);
    fileSystem().remove(path);
  }

  std::uint32_t failAt;
  std::uint32_t operations = 0;
  std::vector<std::string> written;
  std::vector<std::string> removed;

 private:
  class CountingStream : public Stream {
   public:
    CountingStream(FailingOpener& owner, std::unique_ptr<Stream> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    void flush() override {
      owner_.step();
      inner_->flush();
    }
    // The stream counts as closed even when the close fails.
    void close() override {
      inner_->close();
      owner_.step();
    }
    void abort() noexcept override { inner_->abort(); }
    std::uint32_t seekRelative(std::int32_t distance) override {
      owner_.step();
      return inner_->seekRelative(distance);
    }
    void write(const void* data, std::uint32_t count) override {
      owner_.step();
      inner_->write(data, count);
    }
    std::uint32_t read(void* buffer, std::uint32_t count) override {
      owner_.step();
      return inner_->read(buffer, count);
    }
    std::uint32_t seekAbsolute(std::uint32_t position) override {
      owner_.step();
      return inner_->seekAbsolute(position);
    }
    std::uint32_t tell() override {
      owner_.step();
      return inner_->tell();
    }

   private:
    FailingOpener& owner_;
    std::unique_ptr<Stream> inner_;
  };
};

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_FAILING_OPENER_H
