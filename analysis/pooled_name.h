// Horse names as handles into one pool shared by the whole process.
//
// A batch holds every horse of a run until its end, and a pedigree repeats its ancestors, as
// the horses of one run share most of theirs. Each distinct name is therefore kept once: a
// slot holds a pointer-sized handle, equal names have equal handles, and each name has a small
// number of its own that per-horse work can index arrays with instead of hashing the text.
// The pool only grows; names stay valid until the process ends. Interning is thread-safe.
#pragma once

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

  std::string_view View() const { return entry_ ? entry_->text : std::string_view(); }
  operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
  const char* data() const { return View().data(); }
  size_t size() const { return View().size(); }
  bool empty() const { return entry_ == nullptr; }
  void clear() { entry_ = nullptr; }

  // 0 for the empty name; every other name has its own number, below IdLimit().
  uint32_t Id() const { return entry_ ? entry_->id : 0; }
  static uint32_t IdLimit();

  friend bool operator==(const PooledName& a, const PooledName& b) { return a.entry_ == b.entry_; }
  friend bool operator==(const PooledName& a, std::string_view b) { return a.View() == b; }

 private:
  struct Entry {
    std::string_view text;
    uint32_t id;
  };
  friend class NamePool;

  const Entry* entry_ = nullptr;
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
