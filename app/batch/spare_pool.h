// Objects that a run uses again from horse to horse, shared by its threads: a worker takes
// one, whoever is done with it hands it back, and a new one is made only when none is spare,
// so that a run makes only as many as are on their way at once.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <typename Item>
class SparePool {
 public:
  std::unique_ptr<Item> Take() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::make_unique<Item>();
    std::unique_ptr<Item> item = std::move(spare_.back());
    spare_.pop_back();
    return item;
  }
  void GiveBack(std::unique_ptr<Item> item) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(item));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    spare_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Item>> spare_;
};
