// Reads of a device that does not answer keep nobody waiting: the one who
// asks gets the earlier answer (or none) once the wait is over, and no second
// read of that device starts while the first still waits for it.
#include "base/BoundedProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tovrin::ProbeSource;
using std::chrono::milliseconds;

// A device whose reads wait while it is held, answering the text it holds
// when they go on; it counts the reads started of each key.
class HeldDevice {
 public:
  std::string Read(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++reads_[key];
    released_.wait(lock, [this] { return !held_; });
    return answer_;
  }
  void Hold(std::string nextAnswer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
    answer_ = std::move(nextAnswer);
  }
  void Release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    released_.notify_all();
  }
  bool Held() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }
  int Reads(const std::string& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return reads_[key];
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::string answer_;
  std::map<std::string, int> reads_;
};

class BoundedProbes : public ::testing::Test {
 protected:
  using Probes = tovrin::BoundedProbes<std::string>;

  ~BoundedProbes() override { device_->Release(); }

  // Asks until a read that was let go has ended (its thread finishes apart).
  Probes::Result askOnceRead(const std::string& key, const std::string& group) {
    for (int attempt = 0; attempt < 500; ++attempt) {
      Probes::Result result = probes_.Ask(key, group);
      if (result.source == ProbeSource::Read) return result;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return {"", ProbeSource::None};
  }

  // Shared with the read threads, which may end after the test.
  std::shared_ptr<HeldDevice> device_ = std::make_shared<HeldDevice>();
  Probes::Reader reader_ = [device = device_](const std::string& key) { return device->Read(key); };
  Probes probes_{reader_, {milliseconds(20), milliseconds(100), milliseconds(0)}};
};

TEST_F(BoundedProbes, ADeviceNeverReadThatHoldsItsReadIsAnsweredAsUnknownAndReadOnce) {
  device_->Hold("FAT32");
  const Probes::Result first = probes_.Ask("/dev/sdb", "/dev/sdb");
  EXPECT_TRUE(device_->Held()) << "the answer came while the device still held its read";
  EXPECT_EQ(first.source, ProbeSource::None);
  EXPECT_EQ(first.answer, "");
  const Probes::Result again = probes_.Ask("/dev/sdb", "/dev/sdb");
  EXPECT_EQ(again.source, ProbeSource::None);
  EXPECT_EQ(device_->Reads("/dev/sdb"), 1) << "no second read while the first waits";

  device_->Release();
  const Probes::Result answered = askOnceRead("/dev/sdb", "/dev/sdb");
  EXPECT_EQ(answered.source, ProbeSource::Read);
  EXPECT_EQ(answered.answer, "FAT32");
}

TEST_F(BoundedProbes, ADeviceThatHoldsItsReadIsAnsweredFromItsLastReadWithinTheWait) {
  EXPECT_EQ(probes_.Ask("/dev/sdb", "/dev/sdb").answer, "");  // not held: read at once
  ASSERT_EQ(device_->Reads("/dev/sdb"), 1);
  device_->Hold("HOLIDAY");
  const Probes::Result whileHeld = probes_.Ask("/dev/sdb", "/dev/sdb");
  EXPECT_TRUE(device_->Held());
  EXPECT_EQ(whileHeld.source, ProbeSource::Earlier);
  EXPECT_EQ(whileHeld.answer, "");
  for (int again = 0; again < 3; ++again)
    EXPECT_EQ(probes_.Ask("/dev/sdb", "/dev/sdb").source, ProbeSource::Earlier);
  EXPECT_EQ(device_->Reads("/dev/sdb"), 2) << "one read waits, and no other starts";

  device_->Release();
  EXPECT_EQ(askOnceRead("/dev/sdb", "/dev/sdb").answer, "HOLIDAY");
}

TEST_F(BoundedProbes, WhileOneNodeOfADiskHoldsItsReadTheDisksOtherNodesAreNotRead) {
  EXPECT_EQ(probes_.Ask("/dev/sdb", "/dev/sdb").source, ProbeSource::Read);
  EXPECT_EQ(probes_.Ask("/dev/sdc", "/dev/sdc").source, ProbeSource::Read);
  device_->Hold("exfat");
  EXPECT_EQ(probes_.Ask("/dev/sdb1", "/dev/sdb").source, ProbeSource::None);
  const struct {
    const char* node;
    const char* disk;
    ProbeSource source;
    int reads;
  } cases[] = {
      {"/dev/sdb", "/dev/sdb", ProbeSource::Earlier, 1},  // the held disk: its last answer
      {"/dev/sdb2", "/dev/sdb", ProbeSource::None, 0},    // never read, and not now
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(probes_.Ask(c.node, c.disk).source, c.source);
    EXPECT_EQ(device_->Reads(c.node), c.reads);
  }
  // Another disk is read as always (it waits for this device's hold, as
  // the held disk's reads do, and so answers from its last read).
  EXPECT_EQ(probes_.Ask("/dev/sdc", "/dev/sdc").source, ProbeSource::Earlier);
  EXPECT_EQ(device_->Reads("/dev/sdc"), 2);

  device_->Release();
  EXPECT_EQ(askOnceRead("/dev/sdb2", "/dev/sdb").answer, "exfat");
}

TEST_F(BoundedProbes, AnAnswerReadAMomentAgoIsGivenAgainUnread) {
  Probes fresh(reader_, {milliseconds(20), milliseconds(100), std::chrono::hours(1)});
  EXPECT_EQ(fresh.Ask("/dev/sde", "/dev/sde").source, ProbeSource::Read);
  device_->Hold("hfsplus");
  const Probes::Result again = fresh.Ask("/dev/sde", "/dev/sde");
  EXPECT_EQ(again.source, ProbeSource::Read);
  EXPECT_EQ(again.answer, "");
  EXPECT_EQ(device_->Reads("/dev/sde"), 1);
}

TEST_F(BoundedProbes, ManyAskingAtOnceStartOneRead) {
  device_->Hold("ntfs");
  std::atomic<int> unanswered{0};
  std::vector<std::thread> askers;
  for (int i = 0; i < 8; ++i)
    askers.emplace_back([&] {
      if (probes_.Ask("/dev/sdd", "/dev/sdd").source == ProbeSource::None) ++unanswered;
    });
  for (std::thread& asker : askers) asker.join();
  EXPECT_TRUE(device_->Held());
  EXPECT_EQ(unanswered, 8);
  EXPECT_EQ(device_->Reads("/dev/sdd"), 1);
}

// The device watcher looks again at a device that did not answer: at once,
// starting a read where none is under way, and never a second read of a
// disk whose read is stuck.
TEST_F(BoundedProbes, AskingWithoutWaitingAnswersAtOnceAndStartsNoSecondReadOfAStuckDisk) {
  device_->Hold("vfat");
  const struct {
    const char* node;
    int reads;  // of that node, after the ask
  } asks[] = {
      {"/dev/sdf", 1},   // a read starts, the answer does not wait for it
      {"/dev/sdf", 1},   // that read is still under way: taken as stuck
      {"/dev/sdf1", 0},  // another node of the stuck disk
  };
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.node);
    EXPECT_EQ(probes_.AskWithoutWaiting(ask.node, "/dev/sdf").source, ProbeSource::None);
    EXPECT_TRUE(device_->Held()) << "the answer waited for the device";
    // The read counts once its thread runs.
    for (int attempt = 0; attempt < 500 && device_->Reads(ask.node) < ask.reads; ++attempt)
      std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(device_->Reads(ask.node), ask.reads);
  }

  device_->Release();
  Probes::Result answered{"", ProbeSource::None};
  for (int attempt = 0; attempt < 500 && answered.source == ProbeSource::None; ++attempt) {
    std::this_thread::sleep_for(milliseconds(10));
    answered = probes_.AskWithoutWaiting("/dev/sdf", "/dev/sdf");
  }
  EXPECT_EQ(answered.answer, "vfat");
}

// A panel looks at what is known and is painted again when told: looking
// never waits for the device (the waits here are an hour, or none at all),
// and the one who looked is told once the read ends, once for each looker.
TEST_F(BoundedProbes, LookingNeverWaitsAndTellsEachLookerOnceTheReadEnds) {
  const struct {
    const char* what;
    milliseconds wait;
    ProbeSource whileHeld;
  } rows[] = {
      {"within the wait: awaited", std::chrono::hours(1), ProbeSource::Pending},
      {"past the wait: not answering", milliseconds(0), ProbeSource::None},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Probes looked(reader_, {row.wait, row.wait, std::chrono::hours(1)});
    device_->Hold("vfat");
    std::atomic<int> toldFirst{0}, toldSecond{0};
    const int first = 0, second = 0;
    for (int look = 0; look < 3; ++look) {
      const Probes::Result result =
          looked.Look("/media/card", "/media/card", &first, [&] { ++toldFirst; });
      EXPECT_EQ(result.source, row.whileHeld);
      EXPECT_EQ(result.answer, "");
    }
    EXPECT_EQ(looked.Look("/media/card", "/media/card", &second, [&] { ++toldSecond; }).source,
              row.whileHeld);
    EXPECT_TRUE(device_->Held()) << "a look waited for the device";
    EXPECT_EQ(toldFirst + toldSecond, 0) << "told before the read ended";

    device_->Release();
    for (int attempt = 0; attempt < 500 && toldFirst + toldSecond < 2; ++attempt)
      std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(toldFirst, 1);
    EXPECT_EQ(toldSecond, 1);
    const Probes::Result answered = looked.Look("/media/card", "/media/card", &first, [] {});
    EXPECT_EQ(answered.source, ProbeSource::Read);
    EXPECT_EQ(answered.answer, "vfat");
    EXPECT_EQ(device_->Reads("/media/card"), static_cast<int>(&row - rows) + 1)
        << "one read for all the looks";
  }
}

}  // namespace
