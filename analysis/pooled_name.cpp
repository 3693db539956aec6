#include "analysis/pooled_name.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>

namespace {

constexpr size_t kTextBlockSize = 64 * 1024;
constexpr size_t kEntryBlockSize = 4096;
constexpr size_t kFirstPlaces = 4096;
constexpr size_t kMostNames = UINT32_MAX - 1;

}  // namespace

std::ostream& operator<<(std::ostream& out, const PooledName& name) { return out << name.View(); }

NamePool::NamePool() : table_(kFirstPlaces, nullptr) {}

NamePool::~NamePool() = default;

PooledName NamePool::Intern(std::string_view text) {
  if (text.empty()) return {};
  size_t hash = std::hash<std::string_view>{}(text);
  std::lock_guard lock(mutex_);
  size_t place = PlaceOf(text, hash);
  if (table_[place] != nullptr) return PooledName(table_[place]);
  return PooledName(Add(text, hash));
}

PooledName NamePool::Find(std::string_view text) const {
  if (text.empty()) return {};
  size_t hash = std::hash<std::string_view>{}(text);
  std::lock_guard lock(mutex_);
  return PooledName(table_[PlaceOf(text, hash)]);
}

void NamePool::NamesOf(const uint32_t* ids, size_t count, PooledName* names) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < count; ++i) {
    names[i] = ids[i] == 0 ? PooledName() : PooledName(entries_[ids[i] - 1]);
  }
}

size_t NamePool::Size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// The place that holds `text`, or the free place where it belongs.
size_t NamePool::PlaceOf(std::string_view text, size_t hash) const {
  size_t mask = table_.size() - 1;
  for (size_t p = hash & mask;; p = (p + 1) & mask) {
    const Entry* entry = table_[p];
    if (entry == nullptr) return p;
    if (hashes_[entry->id - 1] == hash && std::string_view(entry->text, entry->size) == text) {
      return p;
    }
  }
}

const NamePool::Entry* NamePool::Add(std::string_view text, size_t hash) {
  if (entries_.size() >= kMostNames) throw std::length_error("too many distinct horse names");
  if (entryBlocks_.empty() || entriesUsed_ == kEntryBlockSize) {
    entryBlocks_.push_back(std::make_unique<Entry[]>(kEntryBlockSize));
    entriesUsed_ = 0;
  }
  Entry& entry = entryBlocks_.back()[entriesUsed_++];
  entry = {CopyText(text), static_cast<uint32_t>(text.size()),
           static_cast<uint32_t>(entries_.size() + 1)};
  entries_.push_back(&entry);
  hashes_.push_back(hash);
  if (2 * entries_.size() > table_.size()) {
    Rehash(2 * table_.size());
  } else {
    table_[PlaceOf(text, hash)] = &entry;
  }
  return &entry;
}

const char* NamePool::CopyText(std::string_view text) {
  if (text.size() > kTextBlockSize / 4) {
    // A long text gets a block of its own.
    longTexts_.push_back(std::make_unique<char[]>(text.size()));
    std::memcpy(longTexts_.back().get(), text.data(), text.size());
    return longTexts_.back().get();
  }
  if (textBlocks_.empty() || textUsed_ + text.size() > kTextBlockSize) {
    textBlocks_.push_back(std::make_unique<char[]>(kTextBlockSize));
    textUsed_ = 0;
  }
  char* at = textBlocks_.back().get() + textUsed_;
  std::memcpy(at, text.data(), text.size());
  textUsed_ += text.size();
  return at;
}

void NamePool::Rehash(size_t places) {
  table_.assign(places, nullptr);
  size_t mask = places - 1;
  for (const Entry* entry : entries_) {
    size_t p = hashes_[entry->id - 1] & mask;
    while (table_[p] != nullptr) p = (p + 1) & mask;
    table_[p] = entry;
  }
}
