#include "analysis/pooled_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

// The pool: the texts in large blocks that never move, the entries in a deque (which never
// moves them either), and an open-addressing table of entry pointers by the text's hash.
class NamePool {
 public:
  static NamePool& Instance() {
    static NamePool* pool = new NamePool;  // never destroyed: names outlive every static
    return *pool;
  }

  // Each thread remembers the names it met last, so that the ancestors every pedigree
  // repeats are found without taking the lock, and without hashing the whole text: the place
  // of a name among the remembered ones comes from its length and its first and last bytes.
  const PooledName::Entry* Intern(std::string_view text) {
    static thread_local std::array<const PooledName::Entry*, 4096> recent{};
    const PooledName::Entry*& cached = recent[RecentPlace(text, recent.size())];
    if (cached != nullptr && cached->text == text) return cached;
    cached = Find(text, std::hash<std::string_view>{}(text));
    return cached;
  }

  uint32_t IdLimit() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(entries_.size() + 1);
  }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  // `places` is a power of two.
  static size_t RecentPlace(std::string_view text, size_t places) {
    uint64_t head = 0;
    uint64_t tail = 0;
    if (text.size() >= 8) {
      std::memcpy(&head, text.data(), 8);
      std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else {
      std::memcpy(&head, text.data(), text.size());
    }
    uint64_t mixed = ((head * 0x9E3779B97F4A7C15ull) ^ tail ^ text.size()) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(mixed >> 32) & (places - 1);
  }

  NamePool() : table_(4096, nullptr) {}

  const PooledName::Entry* Find(std::string_view text, size_t hash) {
    std::lock_guard lock(mutex_);
    size_t mask = table_.size() - 1;
    for (size_t b = hash & mask;; b = (b + 1) & mask) {
      const PooledName::Entry* e = table_[b];
      if (e == nullptr) break;
      if (e->text == text) return e;
    }
    return Add(text, hash);
  }

  const PooledName::Entry* Add(std::string_view text, size_t hash) {
    entries_.push_back({CopyText(text), static_cast<uint32_t>(entries_.size() + 1)});
    hashes_.push_back(hash);
    const PooledName::Entry* e = &entries_.back();
    if (2 * entries_.size() > table_.size()) {
      Rehash(2 * table_.size());
    } else {
      Place(e, hash);
    }
    return e;
  }

  std::string_view CopyText(std::string_view text) {
    if (text.size() > kBlockSize / 4) {
      big_.push_back(std::make_unique<char[]>(text.size()));
      std::memcpy(big_.back().get(), text.data(), text.size());
      return {big_.back().get(), text.size()};
    }
    if (blocks_.empty() || blockUsed_ + text.size() > kBlockSize) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, text.data(), text.size());
    blockUsed_ += text.size();
    return {at, text.size()};
  }

  void Place(const PooledName::Entry* e, size_t hash) {
    size_t mask = table_.size() - 1;
    size_t b = hash & mask;
    while (table_[b] != nullptr) b = (b + 1) & mask;
    table_[b] = e;
  }

  void Rehash(size_t buckets) {
    table_.assign(buckets, nullptr);
    for (size_t i = 0; i < entries_.size(); ++i) Place(&entries_[i], hashes_[i]);
  }

  std::mutex mutex_;
  std::vector<const PooledName::Entry*> table_;  // a power of two, at most half full
  std::deque<PooledName::Entry> entries_;        // entries_[id - 1]
  std::vector<size_t> hashes_;                   // by entry, for growing the table
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> big_;
  size_t blockUsed_ = 0;
};

PooledName::PooledName(std::string_view text)
    : entry_(text.empty() ? nullptr : NamePool::Instance().Intern(text)) {}

uint32_t PooledName::IdLimit() { return NamePool::Instance().IdLimit(); }

std::ostream& operator<<(std::ostream& out, const PooledName& name) { return out << name.View(); }

void PooledNameNumbers::Clear() {
  if (++stamp_ != 0) return;
  // After 2^32 uses the stamps wrap around; old stamps must not look current.
  std::fill(stamps_.begin(), stamps_.end(), 0);
  stamp_ = 1;
}

void PooledNameNumbers::Set(const PooledName& name, int32_t value) {
  uint32_t id = name.Id();
  if (id >= stamps_.size()) {
    size_t size = std::max<size_t>(PooledName::IdLimit(), 2 * stamps_.size());
    stamps_.resize(size, 0);
    values_.resize(size, kAbsent);
  }
  stamps_[id] = stamp_;
  values_[id] = value;
}
