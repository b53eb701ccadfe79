// Answers read from devices, each on a thread of its own, so that the thread
// that asks waits for a device a bounded time only. A device busy with a long
// read (another run going through a slow card) answers only once the reads
// queued before it are done, and a failing one may not answer for minutes.
//
// Each key (a device node) keeps its last answer. An answer read a moment
// ago is given again (one listing asks of every device several times);
// otherwise Ask starts a read of the key and waits for it: briefly where an earlier answer can stand in, longer
// for a key never answered. Past that wait the earlier answer stands in (or
// none), and the read goes on by itself. Until it ends, the keys of its group
// (the nodes of one disk) start no read and are answered at once from what
// is known: a device that keeps one read waiting would keep the next waiting
// too. A read that ends keeps its answer for the next Ask, which reads again.
//
// AskWithoutWaiting is for one who only looks again later (the device
// watcher, for a device that did not answer): it starts a read where Ask
// would and answers at once from what is known. A read it finds still under
// way from an earlier ask is taken as stuck, as Ask takes one past its wait.
//
// Look is for one who paints what is known and paints again when told (a
// window's panel): it never waits. It starts a read where Ask would; a read
// under way for less than Ask's wait is Pending, and past it taken as stuck.
// While a read is under way, the one who looked is told once it ends (on the
// reader's thread; one call for each `who`, the one it gave last).
//
// The reader must not throw; it runs on threads that may outlive the object
// (a program may end while a device still holds a read).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace tovrin {

// Where an answer came from.
enum class ProbeSource {
  Read,     // read now
  Earlier,  // the device did not answer in time: its last answer
  None,     // the device did not answer in time and never has: a default answer
  Pending,  // a read is under way, within its wait, and none ever ended: a default answer
};

template <class Answer>
class BoundedProbes {
 public:
  using Reader = std::function<Answer(const std::string& key)>;
  struct Waits {
    std::chrono::milliseconds withEarlierAnswer;
    std::chrono::milliseconds firstTime;
    std::chrono::milliseconds freshFor;  // an answer this young is not read again
  };
  struct Result {
    Answer answer;
    ProbeSource source;
  };

  BoundedProbes(Reader reader, Waits waits)
      : shared_(std::make_shared<Shared>(std::move(reader))), waits_(waits) {}

  Result Ask(const std::string& key, const std::string& group) {
    return ask(key, group, /*wait=*/true);
  }
  Result AskWithoutWaiting(const std::string& key, const std::string& group) {
    return ask(key, group, /*wait=*/false);
  }
  Result Look(const std::string& key, const std::string& group, const void* who,
              std::function<void()> whenEnded) {
    Shared& shared = *shared_;
    const std::lock_guard<std::mutex> lock(shared.mutex);
    Entry& entry = shared.entries[key];
    if (!entry.reading && entry.last && Clock::now() - entry.readAt < waits_.freshFor)
      return {*entry.last, ProbeSource::Read};
    if (!entry.reading && shared.stalledInGroup[group] == 0) {
      entry.group = group;
      startRead(key, entry);
    }
    if (!entry.reading) return known(entry);
    entry.told[who] = std::move(whenEnded);
    const auto waitFor = entry.last ? waits_.withEarlierAnswer : waits_.firstTime;
    if (Clock::now() - entry.startedAt >= waitFor) markStalled(shared, entry);
    if (entry.stalled || entry.last) return known(entry);
    return {Answer{}, ProbeSource::Pending};
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::optional<Answer> last;
    Clock::time_point readAt;
    Clock::time_point startedAt;
    bool reading = false;
    bool stalled = false;  // reading past the wait of the one who asked
    std::string group;
    std::map<const void*, std::function<void()>> told;  // when the read under way ends
  };
  // Outlives the object while a read is under way.
  struct Shared {
    explicit Shared(Reader r) : reader(std::move(r)) {}
    const Reader reader;
    std::mutex mutex;
    std::condition_variable ended;
    std::map<std::string, Entry> entries;  // map entries stay where they are
    std::map<std::string, int> stalledInGroup;
  };

  Result ask(const std::string& key, const std::string& group, bool wait) {
    Shared& shared = *shared_;
    std::unique_lock<std::mutex> lock(shared.mutex);
    Entry& entry = shared.entries[key];
    if (!entry.reading && entry.last && Clock::now() - entry.readAt < waits_.freshFor)
      return {*entry.last, ProbeSource::Read};
    if (entry.stalled || shared.stalledInGroup[group] > 0) return known(entry);
    if (!entry.reading) {
      entry.group = group;
      if (!startRead(key, entry) || !wait) return known(entry);
    } else if (!wait) {
      markStalled(shared, entry);
      return known(entry);
    }
    const auto waitFor = entry.last ? waits_.withEarlierAnswer : waits_.firstTime;
    if (!shared.ended.wait_for(lock, waitFor, [&entry] { return !entry.reading; })) {
      markStalled(shared, entry);
      return known(entry);
    }
    return {*entry.last, ProbeSource::Read};
  }

  static void markStalled(Shared& shared, Entry& entry) {
    if (entry.stalled) return;
    entry.stalled = true;
    ++shared.stalledInGroup[entry.group];
  }

  static Result known(const Entry& entry) {
    if (entry.last) return {*entry.last, ProbeSource::Earlier};
    return {Answer{}, ProbeSource::None};
  }

  // False when no thread could be started.
  bool startRead(const std::string& key, Entry& entry) {
    entry.reading = true;
    entry.startedAt = Clock::now();
    try {
      std::thread([shared = shared_, key, &entry] {
        Answer answer = shared->reader(key);
        std::map<const void*, std::function<void()>> told;
        {
          const std::lock_guard<std::mutex> lock(shared->mutex);
          entry.last = std::move(answer);
          entry.readAt = Clock::now();
          entry.reading = false;
          if (entry.stalled) {
            entry.stalled = false;
            --shared->stalledInGroup[entry.group];
          }
          told.swap(entry.told);
          shared->ended.notify_all();
        }
        for (const auto& [who, tell] : told)
          if (tell) tell();
      }).detach();
    } catch (const std::system_error&) {
      entry.reading = false;
      return false;
    }
    return true;
  }

  std::shared_ptr<Shared> shared_;
  Waits waits_;
};

}  // namespace tovrin
