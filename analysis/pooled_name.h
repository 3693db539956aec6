// Horse names as handles into one pool shared by the whole process.
//
// A batch holds every horse of a run until its end, and a pedigree repeats its ancestors, as
// the horses of one run share most of theirs. Each distinct name is therefore kept once: a
// slot holds the name's number, equal names have equal numbers, and per-horse work can index
// arrays with the numbers instead of hashing the text.
// The pool only grows; names stay valid until the process ends. Interning is thread-safe.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class PooledName {
 public:
  PooledName() = default;             // the empty name: no horse
  PooledName(std::string_view text);  // NOLINT(google-explicit-constructor): slots take names
  PooledName& operator=(std::string_view text) { return *this = PooledName(text); }

  std::string_view View() const { return id_ == 0 ? std::string_view() : TextOf(id_); }
  operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
  const char* data() const { return View().data(); }
  size_t size() const { return View().size(); }
  bool empty() const { return id_ == 0; }
  void clear() { id_ = 0; }

  // 0 for the empty name; every other name has its own number, below IdLimit().
  uint32_t Id() const { return id_; }
  static uint32_t IdLimit();

  friend bool operator==(const PooledName& a, const PooledName& b) { return a.id_ == b.id_; }
  friend bool operator==(const PooledName& a, std::string_view b) { return a.View() == b; }

 private:
  friend class NamePool;

  // The texts by number, in chunks that never move once made: a name is its number alone,
  // and its text is two loads away.
  static constexpr uint32_t kChunkBits = 12;
  static constexpr uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr uint32_t kChunks = 1u << 12;  // room for 16 million names
  static std::string_view TextOf(uint32_t id) {
    return chunks_[id >> kChunkBits].load(std::memory_order_acquire)[id & (kChunkSize - 1)];
  }
  static std::array<std::atomic<const std::string_view*>, kChunks> chunks_;

  uint32_t id_ = 0;
};

std::ostream& operator<<(std::ostream& out, const PooledName& name);

// A scratch map from pooled names to numbers for one piece of per-horse work: set and looked
// up by the name's number, emptied in constant time, so that it can be kept for a thread's
// life and reused horse after horse.
class PooledNameNumbers {
 public:
  static constexpr int32_t kAbsent = -1;

  // Forgets every number set before.
  void Clear();
  int32_t Find(const PooledName& name) const {
    uint32_t id = name.Id();
    return id < stamps_.size() && stamps_[id] == stamp_ ? values_[id] : kAbsent;
  }
  void Set(const PooledName& name, int32_t value);

 private:
  std::vector<uint32_t> stamps_;  // a name's number is valid when its stamp is stamp_
  std::vector<int32_t> values_;
  uint32_t stamp_ = 1;
};
