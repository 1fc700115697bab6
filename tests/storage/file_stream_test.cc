/*
 * Exercises file-backed streams on real files in a temporary directory: opening and its failures,
 * sharing between readers and writers, life after close, and positions up to the 32-bit limit.
 * Most cases write through one stream and then check the result through a second stream or a plain
 * read of the file. The last case covers the file system object that renames and removes files.
 * Errors arrive as FileError, except that a relative seek beyond the 32-bit range gives
 * FormatError.
 */
#include "storage/file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/failure.h"
#include "storage/stream_opener.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

using qvx::internal::testing::readBytes;
using qvx::internal::testing::TempDir;
using qvx::internal::testing::writeBytes;

const std::vector<std::uint8_t> kTenBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Shrinks the result to the count that read reports, so a short read shows up as a smaller vector
// and the end of the file as an empty one.
std::vector<std::uint8_t> readAll(Stream& stream, std::uint32_t count) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(stream.read(bytes.data(), count));
  return bytes;
}

TEST(FileStreamOpen, FailuresCarryTheCauseAndNoPath) {
  TempDir dir;
  FileStream stream(kReadMode);
  // The caught error must name the cause but carry no path and no system error number, so callers
  // cannot rely on those two fields here.
  try {
    stream.open(dir.file("missing").c_str());
    FAIL() << "opened a missing file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.cause, FileCause::FileNotFound);
    EXPECT_EQ(e.osError, -1);
    EXPECT_TRUE(e.path.empty());
  }
  EXPECT_FALSE(stream.isOpen());

  FileStream writer(kWriteMode);
  EXPECT_THROW(writer.open(dir.file("no-such-dir/file").c_str()), FileError);
  EXPECT_FALSE(writer.isOpen());
}

// Exit status of a child process that opens path: 0 access denied, 1 another
// cause, 2 opened, 3 could not drop privileges.
int openAs(uid_t uid, const std::string& path) {
  // For a root process this gives up root for good, which is why the root case below runs it in a
  // child. Setting the process's own effective id, as the other case does, changes nothing.
  if (::setuid(uid) != 0) return 3;
  FileStream stream(kReadMode);
  try {
    stream.open(path.c_str());
  } catch (const FileError& e) {
    return e.cause == FileCause::AccessDenied ? 0 : 1;
  }
  return 2;
}

TEST(FileStreamOpen, UnreadableFileIsAccessDenied) {
  TempDir dir;
  const std::string path = dir.file("locked");
  writeBytes(path, kTenBytes);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // A process without root rights is already stopped by mode 0, so the check can run right here.
  if (::geteuid() != 0) {
    EXPECT_EQ(openAs(::geteuid(), path), 0);
    return;
  }
  // Root reads everything: try as the unprivileged user "nobody" instead.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running destructors or exit handlers; otherwise the child's copy
  // of dir would delete the directory that the parent still uses.
  if (child == 0) ::_exit(openAs(65534, path));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to read, so this must hold before WEXITSTATUS is
  // used.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "running as root and cannot become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileStreamOpen, WriteModeCreatesOrEmptiesTheFile) {
  TempDir dir;
  const std::string created = dir.file("created");
  const std::string existing = dir.file("existing");
  writeBytes(existing, kTenBytes);
  for (const std::string& path : {created, existing}) {
    FileStream writer(kWriteMode);
    writer.open(path.c_str());
    EXPECT_EQ(writer.tell(), 0u);
    // A write-mode stream can also be read. Zero bytes here show that the old ten were dropped by
    // open itself, before the first write.
    EXPECT_EQ(readAll(writer, 10).size(), 0u) << path;
    writer.write("xyz", 3);
    writer.flush();
    writer.close();
    EXPECT_EQ(readBytes(path), (std::vector<std::uint8_t>{'x', 'y', 'z'})) << path;
  }
}

TEST(FileStreamOpen, ReaderSharesTheFileWithTheWriter) {
  TempDir dir;
  const std::string path = dir.file("shared");
  FileStream writer(kWriteMode);
  writer.open(path.c_str());
  writer.write("abc", 3);

  FileStream reader(kReadMode);
  reader.open(path.c_str());
  // Ten bytes are asked for and three exist. The reader now stands at position 3, so its next read
  // starts with whatever the writer appends.
  EXPECT_EQ(readAll(reader, 10), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  // Bytes written later are visible at once, without a flush.
  writer.write("de", 2);
  EXPECT_EQ(readAll(reader, 10), (std::vector<std::uint8_t>{'d', 'e'}));
  // A reader never blocks a later reader.
  FileStream second(kReadMode);
  second.open(path.c_str());
  EXPECT_EQ(readAll(second, 10).size(), 5u);
}

TEST(FileStreamOpen, SecondWriterIsRefusedAndTruncatesNothing) {
  TempDir dir;
  const std::string path = dir.file("held");
  FileStream first(kWriteMode);
  first.open(path.c_str());
  first.write("held bytes", 10);

  FileStream second(kWriteMode);
  // The refusal has to come before the file is emptied: the ten bytes of the first writer are
  // still counted below.
  EXPECT_THROW(second.open(path.c_str()), FileError);
  EXPECT_FALSE(second.isOpen());
  EXPECT_THROW(fileSystem().openForWriting(path.c_str()), FileError);
  EXPECT_EQ(readBytes(path).size(), 10u);

  // The first writer carries on where it was.
  first.write("!", 1);
  first.close();
  EXPECT_EQ(readBytes(path).size(), 11u);
  // Once it has closed, the file can be written again.
  second.open(path.c_str());
  second.close();
  EXPECT_EQ(readBytes(path).size(), 0u);
}

TEST(FileStreamLifecycle, ClosedStreamsFinishQuietlyAndRefuseIo) {
  TempDir dir;
  const std::string path = dir.file("f");
  writeBytes(path, kTenBytes);
  FileStream never(kReadMode);
  EXPECT_NO_THROW(never.flush());
  EXPECT_NO_THROW(never.close());
  never.abort();

  FileStream stream(kReadMode);
  stream.open(path.c_str());
  stream.close();
  EXPECT_NO_THROW(stream.close());
  EXPECT_NO_THROW(stream.flush());
  // abort on a closed stream is harmless, like close and flush, whereas the calls that need a
  // position or data throw.
  stream.abort();
  std::uint8_t byte;
  EXPECT_THROW(stream.read(&byte, 1), FileError);
  EXPECT_THROW(stream.seekAbsolute(0), FileError);
  EXPECT_THROW(stream.seekRelative(0), FileError);
  EXPECT_THROW(stream.tell(), FileError);
  EXPECT_THROW(stream.write(&byte, 1), FileError);

  // A closed stream opens again, at position 0.
  stream.open(path.c_str());
  EXPECT_EQ(readAll(stream, 3), (std::vector<std::uint8_t>{0, 1, 2}));
  // On an open stream abort also closes it.
  stream.abort();
  EXPECT_FALSE(stream.isOpen());
}

TEST(FileStreamLifecycle, ReadModeRefusesWrites) {
  TempDir dir;
  const std::string path = dir.file("f");
  writeBytes(path, kTenBytes);
  auto stream = fileSystem().openForReading(path.c_str());
  EXPECT_THROW(stream->write("x", 1), FileError);
  EXPECT_EQ(readBytes(path), kTenBytes);
}

TEST(FileStreamPositions, WriteLandsAtTheSeekPosition) {
  TempDir dir;
  const std::string path = dir.file("f");
  FileStream writer(kWriteMode);
  writer.open(path.c_str());
  writer.write("0123456789", 10);
  EXPECT_EQ(writer.seekAbsolute(2), 2u);
  writer.write("AB", 2);
  // The write of two bytes at 2 left the position at 4, so -4 leads back to 0. Reads and writes
  // share this one position.
  EXPECT_EQ(writer.seekRelative(-4), 0u);
  EXPECT_EQ(readAll(writer, 5), (std::vector<std::uint8_t>{'0', '1', 'A', 'B', '4'}));
  // Writing past the end leaves a zero-filled gap.
  writer.seekAbsolute(12);
  writer.write("Z", 1);
  writer.close();
  const auto bytes = readBytes(path);
  ASSERT_EQ(bytes.size(), 13u);
  EXPECT_EQ(bytes[10], 0);
  EXPECT_EQ(bytes[12], 'Z');
}

// Only the bytes before position 2^32 - 1 are reachable.
TEST(FileStreamPositions, LargeFilesStopAtThe32BitRange) {
  TempDir dir;
  const std::string path = dir.file("sparse");
  FileStream writer(kWriteMode);
  writer.open(path.c_str());
  writer.seekAbsolute(0xFFFFFFF0u);
  const std::vector<std::uint8_t> twenty(20, 7);
  // From 0xFFFFFFF0 there are 15 positions left before 2^32 - 1, so 20 bytes do not fit. The write
  // is refused as a whole, and the position stays where it was.
  EXPECT_THROW(writer.write(twenty.data(), 20), FileError) << "a write passing 2^32 - 1";
  EXPECT_EQ(writer.tell(), 0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x10 is 2^32, one more than a position can hold; 0xF lands exactly on the last
  // one.
  EXPECT_THROW(writer.seekRelative(0x10), FormatError);
  EXPECT_EQ(writer.seekRelative(0xF), 0xFFFFFFFFu);
  writer.close();

  // A sparse file of 5 GiB: reads stop at the last position as at an end.
  if (::truncate(path.c_str(), 5LL << 30) != 0) GTEST_SKIP() << "no sparse 5 GiB file here";
  FileStream reader(kReadMode);
  reader.open(path.c_str());
  reader.seekAbsolute(0xFFFFFFF0u);
  // The file goes on well past this point, yet 15 of the 100 bytes asked for are returned, and at
  // the last position a read gives 0.
  EXPECT_EQ(readAll(reader, 100).size(), 15u);
  EXPECT_EQ(reader.tell(), 0xFFFFFFFFu);
  EXPECT_EQ(readAll(reader, 1).size(), 0u);
}

TEST(StreamOpener, ReplaceRenamesAndRemoveIgnoresMissingFiles) {
  TempDir dir;
  const std::string from = dir.file("from");
  const std::string to = dir.file("to");
  writeBytes(from, kTenBytes);
  writeBytes(to, {1});
  fileSystem().replace(from.c_str(), to.c_str());
  EXPECT_EQ(readBytes(to), kTenBytes);
  // The first replace moved the source away, so a second one has nothing to rename.
  EXPECT_THROW(fileSystem().replace(from.c_str(), to.c_str()), FileError);
  fileSystem().remove(to.c_str());
  EXPECT_THROW(fileSystem().openForReading(to.c_str()), FileError);
  fileSystem().remove(to.c_str());
}

}  // namespace
}  // namespace qvx::internal
