/*
 * Gives each distinct text one entry and finds it by its hash, stepping from place to place until
 * the text or a free place is met. Intern searches the current table without the lock, and on a
 * miss searches again under it before Add copies the text and numbers the entry. Add then either
 * fills a free place or has Grow build a larger table. Release stores publish entries and tables
 * to the acquire loads of the finders.
 */
#include "analysis/pooled_name.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>

#include "platform/name_hash.h"

namespace {

constexpr size_t kTextBlockSize = 64 * 1024;
// Must be a power of two, because a table's mask is its count less one; Grow keeps this by
// doubling.
constexpr size_t kFirstPlaces = 4096;
// Numbers start at 1, so the last one given is UINT32_MAX - 1, which fits an entry's id.
constexpr size_t kMostNames = UINT32_MAX - 1;

}  // namespace

std::ostream& operator<<(std::ostream& out, const PooledName& name) { return out << name.View(); }

NamePool::Table::Table(size_t count)
    : mask(count - 1), places(std::make_unique<std::atomic<const Entry*>[]>(count)) {
  for (size_t p = 0; p < count; ++p) places[p].store(nullptr, std::memory_order_relaxed);
}

NamePool::NamePool() {
  tables_.push_back(std::make_unique<Table>(kFirstPlaces));
  table_.store(tables_.back().get(), std::memory_order_release);
}

NamePool::~NamePool() = default;

PooledName NamePool::Intern(std::string_view text) {
  if (text.empty()) return {};
  size_t hash = HashOfName(text);
  if (const Entry* found = Lookup(*table_.load(std::memory_order_acquire), text, hash)) {
    return PooledName(found);
  }
  std::lock_guard lock(mutex_);
  // Another thread may have added the text since the first look; adding it again would give equal
  // names two handles. Relaxed suffices, as table_ changes only under this lock.
  if (const Entry* found = Lookup(*table_.load(std::memory_order_relaxed), text, hash)) {
    return PooledName(found);
  }
  return PooledName(Add(text, hash));
}

PooledName NamePool::Find(std::string_view text) const {
  if (text.empty()) return {};
  size_t hash = HashOfName(text);
  if (const Entry* found = Lookup(*table_.load(std::memory_order_acquire), text, hash)) {
    return PooledName(found);
  }
  // A miss above is not final: the table searched may have been replaced by a grown one meanwhile.
  std::lock_guard lock(mutex_);
  return PooledName(Lookup(*table_.load(std::memory_order_relaxed), text, hash));
}

void NamePool::NamesOf(const uint32_t* ids, size_t count, PooledName* names) const {
  EachNameOf(ids, count, [names](size_t i, PooledName name) { names[i] = name; });
}

size_t NamePool::Size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// The entry of `text` in `table`, or null when the table holds no such entry (yet).
const NamePool::Entry* NamePool::Lookup(const Table& table, std::string_view text, size_t hash) {
  // Ends at the latest at a free place, which exists because a table is at most half full. Places
  // are never emptied, so a free one proves the text is not further on.
  for (size_t p = hash & table.mask;; p = (p + 1) & table.mask) {
    const Entry* entry = table.places[p].load(std::memory_order_acquire);
    if (entry == nullptr) return nullptr;
    if (entry->hash == hash && std::string_view(entry->text, entry->size) == text) return entry;
  }
}

// Under the lock: the entry is complete before a place of the table shows it.
const NamePool::Entry* NamePool::Add(std::string_view text, size_t hash) {
  if (entries_.size() >= kMostNames) throw std::length_error("too many distinct horse names");
  if (entryBlocks_.empty() || entriesUsed_ == kEntryBlockSize) {
    // Numbers 1 to 4095 fill the first block from its second place; number 4096 opens the next
    // block at place 0.
    entriesUsed_ = entryBlocks_.empty() ? 1 : 0;
    entryBlocks_.push_back(std::make_unique<Entry[]>(kEntryBlockSize));
  }
  Entry& entry = entryBlocks_.back()[entriesUsed_++];
  entry = {CopyText(text), static_cast<uint32_t>(text.size()),
           static_cast<uint32_t>(entries_.size() + 1), hash};
  entries_.push_back(&entry);
  const Table& table = *tables_.back();
  // The new entry is already counted: with 4096 places the 2049th name triggers growth. Grow
  // places it with the others.
  if (2 * entries_.size() > table.mask + 1) {
    Grow();
  } else {
    size_t p = hash & table.mask;
    while (table.places[p].load(std::memory_order_relaxed) != nullptr) p = (p + 1) & table.mask;
    table.places[p].store(&entry, std::memory_order_release);
  }
  return &entry;
}

const char* NamePool::CopyText(std::string_view text) {
  // With longer texts kept apart, moving on to a new block leaves less than a quarter of the old
  // one unused.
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

// Under the lock: a table of twice the places, filled before finders see it.
void NamePool::Grow() {
  auto grown = std::make_unique<Table>(2 * (tables_.back()->mask + 1));
  // The entries are distinct, so only a free place is sought and no texts are compared.
  for (const Entry* entry : entries_) {
    size_t p = entry->hash & grown->mask;
    while (grown->places[p].load(std::memory_order_relaxed) != nullptr) p = (p + 1) & grown->mask;
    grown->places[p].store(entry, std::memory_order_relaxed);
  }
  tables_.push_back(std::move(grown));
  table_.store(tables_.back().get(), std::memory_order_release);
}
