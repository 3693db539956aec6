#include "analysis/pooled_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

#include "platform/ends_hash.h"

std::array<std::atomic<const std::string_view*>, PooledName::kChunks> PooledName::chunks_{};

// The pool: the texts in large blocks that never move, their views in the chunks of
// PooledName, and an open-addressing table of numbers by the text's hash.
class NamePool {
 public:
  static NamePool& Instance() {
    static NamePool* pool = new NamePool;  // never destroyed: names outlive every static
    return *pool;
  }

  // Each thread remembers the names it met last, so that the ancestors every pedigree
  // repeats are found without taking the lock, and without hashing the whole text: the place
  // of a name among the remembered ones comes from its length and its first and last bytes.
  uint32_t Intern(std::string_view text) {
    static thread_local std::array<uint32_t, 4096> recent{};
    uint32_t& cached = recent[RecentPlace(text, recent.size())];
    if (cached != 0 && PooledName::TextOf(cached) == text) return cached;
    cached = Find(text, std::hash<std::string_view>{}(text));
    return cached;
  }

  uint32_t IdLimit() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(hashes_.size() + 1);
  }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  // `places` is a power of two.
  static size_t RecentPlace(std::string_view text, size_t places) {
    return static_cast<size_t>(HashOfEnds(text) >> 32) & (places - 1);
  }

  NamePool() : table_(4096, 0) {}

  uint32_t Find(std::string_view text, size_t hash) {
    std::lock_guard lock(mutex_);
    size_t mask = table_.size() - 1;
    for (size_t b = hash & mask;; b = (b + 1) & mask) {
      uint32_t id = table_[b];
      if (id == 0) break;
      if (PooledName::TextOf(id) == text) return id;
    }
    return Add(text, hash);
  }

  uint32_t Add(std::string_view text, size_t hash) {
    uint32_t id = static_cast<uint32_t>(hashes_.size() + 1);
    uint32_t chunk = id >> PooledName::kChunkBits;
    if (chunk >= PooledName::kChunks) throw std::length_error("too many distinct horse names");
    if (chunks_.size() <= chunk) {
      chunks_.push_back(std::make_unique<std::string_view[]>(PooledName::kChunkSize));
      PooledName::chunks_[chunk].store(chunks_.back().get(), std::memory_order_release);
    }
    chunks_[chunk][id & (PooledName::kChunkSize - 1)] = CopyText(text);
    hashes_.push_back(hash);
    if (2 * hashes_.size() > table_.size()) {
      Rehash(2 * table_.size());
    } else {
      Place(id, hash);
    }
    return id;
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

  void Place(uint32_t id, size_t hash) {
    size_t mask = table_.size() - 1;
    size_t b = hash & mask;
    while (table_[b] != 0) b = (b + 1) & mask;
    table_[b] = id;
  }

  void Rehash(size_t buckets) {
    table_.assign(buckets, 0);
    for (size_t i = 0; i < hashes_.size(); ++i) Place(static_cast<uint32_t>(i + 1), hashes_[i]);
  }

  std::mutex mutex_;
  std::vector<uint32_t> table_;  // a power of two, at most half full; 0 is a free place
  std::vector<size_t> hashes_;   // by number - 1, for growing the table
  std::vector<std::unique_ptr<std::string_view[]>> chunks_;  // owned here, read through PooledName
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> big_;
  size_t blockUsed_ = 0;
};

PooledName::PooledName(std::string_view text)
    : id_(text.empty() ? 0 : NamePool::Instance().Intern(text)) {}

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
