// Work on the items of a stage by several workers, handed over in item order.
//
// Item i is worked on by whichever worker is free, at most four items a worker beyond the one
// the caller takes next, so that memory holds only a few results at a time; Take(i) waits for
// item i and hands its result over. A wake-up costs the waker a system call, so workers
// waiting for room are woken together once there is room for each of them, and the caller is
// woken only when it waits for the very item a worker finished. With one worker there is no thread:
// Take does the work itself, so that a run on one worker is the plain loop it always was.
// Everything a caller shows or records it does when it takes a result, so the order of what a run
// shows does not depend on the number of workers.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

template <typename Result>
class InOrderWork {
 public:
  // `work(item, worker)` makes the result of one item; `worker` (0 to workers - 1) tells
  // which worker's own state to use. An exception it raises comes out of Take.
  using Work = std::function<Result(int item, int worker)>;

  InOrderWork(int workers, int items, Work work)
      : items_(items),
        work_(std::move(work)),
        slots_(workers > 1 ? 4 * workers : 1),
        wakeRoom_(workers) {
    if (workers <= 1) return;
    threads_.reserve(workers);
    // Threads the system will not start (a limit on the user's processes) are done without:
    // the run goes on with those that started, or on the caller's thread alone.
    for (int w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this, w] { WorkerLoop(w); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  // The workers at work: the threads that started, or 1 for the caller's own.
  int Workers() const { return threads_.empty() ? 1 : static_cast<int>(threads_.size()); }

  // Waits for the items being worked on; results not taken are dropped.
  ~InOrderWork() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    roomFreed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  InOrderWork(const InOrderWork&) = delete;
  InOrderWork& operator=(const InOrderWork&) = delete;

  // The result of `item`, which must be the item after the last one taken.
  Result Take(int item) {
    if (threads_.empty()) return work_(item, 0);
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[item % slots_.size()];
    if (!Ready(slot)) {
      takerWaiting_ = true;
      resultReady_.wait(lock, [&] { return Ready(slot); });
      takerWaiting_ = false;
    }
    std::exception_ptr error = std::exchange(slot.error, nullptr);
    std::optional<Result> result;
    if (slot.result) result.emplace(std::move(*slot.result));
    slot.result.reset();
    ++taken_;
    bool wake = waitingWorkers_ > 0 && Room() >= wakeRoom_;
    lock.unlock();
    if (wake) roomFreed_.notify_all();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }

 private:
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr error;
  };

  static bool Ready(const Slot& slot) { return slot.result.has_value() || slot.error; }
  // Items that may be begun before the caller takes another.
  int Room() const { return taken_ + static_cast<int>(slots_.size()) - next_; }

  void WorkerLoop(int worker) {
    std::unique_lock lock(mutex_);
    while (true) {
      if (!stopping_ && next_ < items_ && Room() <= 0) {
        ++waitingWorkers_;
        roomFreed_.wait(lock, [&] { return stopping_ || next_ >= items_ || Room() > 0; });
        --waitingWorkers_;
      }
      if (stopping_ || next_ >= items_) return;
      int item = next_++;
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(work_(item, worker));
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      Slot& slot = slots_[item % slots_.size()];
      if (result) slot.result.emplace(std::move(*result));
      slot.error = error;
      // Only the taker waits for results, and only for the item it takes next.
      if (item == taken_ && takerWaiting_) resultReady_.notify_one();
    }
  }

  const int items_;
  Work work_;
  std::vector<Slot> slots_;  // item i waits in slot i % size until it is taken
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable resultReady_;
  std::condition_variable roomFreed_;
  int next_ = 0;        // the next item to work on
  int taken_ = 0;       // items handed over
  const int wakeRoom_;  // room enough to wake the waiting workers for
  int waitingWorkers_ = 0;
  bool takerWaiting_ = false;
  bool stopping_ = false;
};
