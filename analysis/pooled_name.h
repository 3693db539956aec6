// Horse names as handles into the pool of names of one run.
//
// A batch holds every horse of a run until its end, and a pedigree repeats its ancestors, as
// the horses of one run share most of theirs. Each distinct name is therefore kept once: a
// slot holds a handle to the name's entry in the pool, equal names of one pool have equal
// handles and numbers, and per-horse work can index arrays with the numbers instead of
// hashing the text. The pool belongs to the run: its names are valid while it lives, and it
// frees them all with itself. Interning is thread-safe; reading a name needs no lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PooledName {
 public:
  PooledName() = default;  // the empty name: no horse

  std::string_view View() const {
    return entry_ == nullptr ? std::string_view() : std::string_view(entry_->text, entry_->size);
  }
  operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
  const char* data() const { return View().data(); }
  size_t size() const { return View().size(); }
  bool empty() const { return entry_ == nullptr; }
  void clear() { entry_ = nullptr; }

  // 0 for the empty name; every other name of a pool has its own number, from 1 up in the
  // order the pool met them. Numbers say nothing about the names' order.
  uint32_t Id() const { return entry_ == nullptr ? 0 : entry_->id; }

  // Names of one pool: equal texts are one entry.
  friend bool operator==(const PooledName& a, const PooledName& b) { return a.entry_ == b.entry_; }
  friend bool operator==(const PooledName& a, std::string_view b) { return a.View() == b; }

 private:
  friend class NamePool;
  struct Entry {
    const char* text;
    uint32_t size;
    uint32_t id;
    size_t hash;  // of the text, for the pool's table
  };
  explicit PooledName(const Entry* entry) : entry_(entry) {}

  const Entry* entry_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const PooledName& name);

// The names of one run: the texts and their entries in blocks that never move, found by an
// open-addressing table of the texts' hashes.
//
// Several workers intern the names of their pedigrees at once, and nearly every name they meet
// is in the pool already: finding a name takes no lock. A place of the table is written once,
// after its entry is complete, and a grown table replaces the old one only when it is filled;
// old tables stay until the pool goes, so a finder never reads freed memory. A finder that
// misses looks again under the lock before it adds the name.
class NamePool {
 public:
  NamePool();
  ~NamePool();
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;

  // The handle of `text`, entered when the pool does not hold it yet; the empty name for an
  // empty text.
  PooledName Intern(std::string_view text);
  // The handle of `text` when the pool holds it, else the empty name.
  PooledName Find(std::string_view text) const;
  // The names whose numbers (Id()) are `ids`, 0 for the empty name, into `names`: all of
  // them under one lock. Every number must be one of this pool's.
  void NamesOf(const uint32_t* ids, size_t count, PooledName* names) const;
  // The same, each name handed to `put(i, name)` as the name of ids[i], for a caller that
  // puts them where it needs them.
  template <typename Put>
  void EachNameOf(const uint32_t* ids, size_t count, Put put) const;
  // How many distinct names the pool holds.
  size_t Size() const;

 private:
  using Entry = PooledName::Entry;
  static constexpr size_t kEntryBlockSize = 4096;  // a power of two
  struct Table {
    explicit Table(size_t places);
    size_t mask;                                          // places - 1, places a power of two
    std::unique_ptr<std::atomic<const Entry*>[]> places;  // null is a free place
  };
  static const Entry* Lookup(const Table& table, std::string_view text, size_t hash);
  const Entry* Add(std::string_view text, size_t hash);
  const char* CopyText(std::string_view text);
  void Grow();

  mutable std::mutex mutex_;                    // for adding names; finding them needs none
  std::atomic<const Table*> table_;             // at most half full
  std::vector<std::unique_ptr<Table>> tables_;  // the current one last
  std::vector<std::unique_ptr<Entry[]>> entryBlocks_;
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  std::vector<std::unique_ptr<char[]>> longTexts_;
  // In the last entry block. The entry of number n is entry n % kEntryBlockSize of block
  // n / kEntryBlockSize: the first place of the first block is never used, as 0 is no number.
  size_t entriesUsed_ = 0;
  size_t textUsed_ = 0;                // in the last text block
  std::vector<const Entry*> entries_;  // by number - 1
};

// Each entry's place follows from its number and the few entry blocks, so that no entry and
// no long table of them is read: a run's names are far more than its caches hold.
template <typename Put>
void NamePool::EachNameOf(const uint32_t* ids, size_t count, Put put) const {
  std::lock_guard lock(mutex_);
  const std::unique_ptr<Entry[]>* blocks = entryBlocks_.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t id = ids[i];
    if (id == 0) {
      put(i, PooledName());
      continue;
    }
    put(i, PooledName(&blocks[id / kEntryBlockSize][id % kEntryBlockSize]));
  }
}

// A value per pooled name for one piece of per-horse work, found by the name's number and
// emptied in constant time, so that its owner can reuse it horse after horse. The stamp sits
// beside the value: a lookup touches one place.
template <typename Value>
class PooledNameMap {
 public:
  // Forgets every value set before.
  void Clear() {
    if (++stamp_ != 0) return;
    // After 2^32 uses the stamps wrap around; old stamps must not look current.
    for (Place& place : places_) place.stamp = 0;
    stamp_ = 1;
  }
  // Null when no value was set for `name` since the last Clear.
  const Value* Find(const PooledName& name) const {
    uint32_t id = name.Id();
    return id < places_.size() && places_[id].stamp == stamp_ ? &places_[id].value : nullptr;
  }
  void Set(const PooledName& name, Value value) {
    uint32_t id = name.Id();
    if (id >= places_.size()) places_.resize(std::max<size_t>(2 * places_.size(), id + 1024));
    places_[id] = {stamp_, std::move(value)};
  }

 private:
  struct Place {
    uint32_t stamp = 0;
    Value value{};
  };

  std::vector<Place> places_;
  uint32_t stamp_ = 1;
};
