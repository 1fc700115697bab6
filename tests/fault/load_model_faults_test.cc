// NameCodec::loadModel through every failure point of its stream: a failed
// operation comes out as the FileError the stream raised, a short read as a
// FormatError (or, if the loader reads again, as a model that codes exactly
// like the clean one), and nothing leaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codec/name_codec.h"
#include "common/failure.h"
#include "fault_fixture.h"
#include "faulty_stream.h"
#include "storage/index_header.h"

namespace qvx::internal::fault {
namespace {

class LoadModelFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = bundledSlice(500);
    path_ = directory_.path() + "/model.idx";
    ASSERT_EQ(buildIndex(records_, path_), qvx::CreateOk);
  }

  // Opens the file and reads its header without counting, then hands the
  // plan to the loader.
  std::unique_ptr<Stream> openAtModel(IndexHeader& header) {
    plan_.countOnly();
    std::unique_ptr<Stream> stream = opener_.openForReading(path_.c_str());
    stream->seekAbsolute(0);
    EXPECT_EQ(header.readFrom(*stream), HeaderValid);
    return stream;
  }

  // Coded keys of every record: what a loaded model must reproduce.
  std::vector<std::string> codedKeys(NameCodec& codec) {
    std::vector<std::string> keys;
    for (const SourceRecord& r : records_) {
      std::uint8_t key[kCodedKeySize] = {};
      const int ok = codec.compressKey(r.city.c_str(), r.cityState.c_str(), key);
      keys.push_back(std::to_string(ok) + std::string(reinterpret_cast<char*>(key), sizeof key));
    }
    return keys;
  }

  qvx::fuzz::ScratchDirectory directory_;
  std::vector<SourceRecord> records_;
  std::string path_;
  FaultPlan plan_;
  FaultyOpener opener_{plan_};
};

TEST_F(LoadModelFaults, EveryFailurePointRaisesAndFreesEverything) {
  std::vector<std::string> clean;
  std::uint64_t points[2] = {0, 0};
  for (const FaultKind kind : {FaultKind::Raise, FaultKind::ShortRead}) {
    {
      IndexHeader header;
      std::unique_ptr<Stream> stream = openAtModel(header);
      NameCodec codec;
      plan_.countOnly(kind);
      codec.loadModel(header.codec, *stream);
      points[kind == FaultKind::ShortRead] = plan_.operations();
      if (clean.empty()) clean = codedKeys(codec);
      stream->close();
    }
    ASSERT_GT(points[kind == FaultKind::ShortRead], 0u);

    for (std::uint64_t at = 1; at <= points[kind == FaultKind::ShortRead]; ++at) {
      IndexHeader header;
      std::unique_ptr<Stream> stream = openAtModel(header);
      NameCodec codec;
      plan_.failAt(at, kind);
      bool loaded = false;
      try {
        codec.loadModel(header.codec, *stream);
        loaded = true;
      } catch (const FileError&) {
        EXPECT_EQ(kind, FaultKind::Raise) << plan_.describe();
      } catch (const FormatError&) {
        EXPECT_EQ(kind, FaultKind::ShortRead) << plan_.describe();
      }
      ASSERT_TRUE(plan_.fired()) << plan_.describe();
      if (loaded) {
        // Only a loader that reads again may get past a short read, and then
        // it must hold exactly the stored model.
        EXPECT_EQ(kind, FaultKind::ShortRead) << "loaded despite " << plan_.describe();
        plan_.countOnly();
        EXPECT_EQ(codedKeys(codec), clean) << plan_.describe();
      }
      stream->abort();
    }
  }
  std::printf("loadModel: %llu failure points, %llu short-read points\n",
              static_cast<unsigned long long>(points[0]),
              static_cast<unsigned long long>(points[1]));
  EXPECT_EQ(opener_.liveStreams(), 0);
}

}  // namespace
}  // namespace qvx::internal::fault
