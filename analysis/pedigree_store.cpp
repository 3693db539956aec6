#include "analysis/pedigree_store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace {

constexpr uint32_t FirstOf(int generation) { return (1u << generation) - 1; }

// Two numbers of `numbers` from `at` on as one word.
template <size_t N>
uint64_t PairAt(const std::array<uint32_t, N>& numbers, size_t at) {
  uint64_t pair;
  std::memcpy(&pair, &numbers[at], sizeof pair);
  return pair;
}

// Two numbers at a time and without a branch: the library's comparison of the arrays calls
// memcmp, which costs more than the rest of a node's lookup.
template <size_t N>
uint64_t Difference(const std::array<uint32_t, N>& a, const std::array<uint32_t, N>& b) {
  uint64_t difference = 0;
  size_t i = 0;
  for (; i + 2 <= N; i += 2) difference |= PairAt(a, i) ^ PairAt(b, i);
  if (i < N) difference |= a[i] ^ b[i];
  return difference;
}

}  // namespace

template <typename NodeType>
PedigreeStore::NodeTable<NodeType>::NodeTable() {
  Append(NodeType{});
  GrowTable();
}

// A node's place is chosen by the high bits of a product, which every bit of its numbers
// reaches; they are taken two at a time.
template <typename NodeType>
size_t PedigreeStore::NodeTable<NodeType>::PlaceOf(const NodeType& node, int tableBits) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  constexpr size_t kCount = std::tuple_size_v<decltype(node.Numbers)>;
  uint64_t hash = 0;
  size_t i = 0;
  for (; i + 2 <= kCount; i += 2) hash = (hash ^ PairAt(node.Numbers, i)) * kMultiplier;
  if (i < kCount) hash = (hash ^ node.Numbers[i]) * kMultiplier;
  hash ^= hash >> 32;
  hash *= 0xFF51AFD7ED558CCDull;
  return static_cast<size_t>(hash >> (64 - tableBits));
}

// Nearly every node of a pedigree is found: the finding is kept apart from the adding.
template <typename NodeType>
uint32_t PedigreeStore::NodeTable<NodeType>::Intern(const NodeType& node) {
  if (Difference(node.Numbers, NodeType{}.Numbers) == 0) return 0;
  for (size_t place = PlaceOf(node, tableBits_);; place = (place + 1) & tableMask_) {
    const uint32_t number = table_[place];
    if (number == 0) return Insert(place, node);
    if (Difference((*this)[number].Numbers, node.Numbers) == 0) return number;
  }
}

// The table grows once it is half full, so that a search always ends at a free place.
template <typename NodeType>
uint32_t PedigreeStore::NodeTable<NodeType>::Insert(size_t place, const NodeType& node) {
  const uint32_t number = size_;
  table_[place] = number;
  Append(node);
  if (2 * size_t{size_} > table_.size()) GrowTable();
  return number;
}

// A new block is entered in the table of blocks before any of its nodes can be handed out;
// a full table is copied into one twice its size, which then replaces it for the readers.
template <typename NodeType>
void PedigreeStore::NodeTable<NodeType>::Append(const NodeType& node) {
  if (size_ == UINT32_MAX) throw std::length_error("too many pedigree nodes");
  const size_t block = size_ >> kBlockBits;
  if (block == ownBlocks_.size()) {
    ownBlocks_.push_back(std::make_unique<NodeType[]>(size_t{1} << kBlockBits));
    if (block == blockTableSize_) {
      const size_t size = std::max<size_t>(8, 2 * blockTableSize_);
      auto table = std::make_unique<const NodeType*[]>(size);
      if (!blockTables_.empty()) {
        std::copy_n(blockTables_.back().get(), blockTableSize_, table.get());
      }
      blockTables_.push_back(std::move(table));
      blockTableSize_ = size;
    }
    blockTables_.back()[block] = ownBlocks_.back().get();
    blocks_.store(blockTables_.back().get(), std::memory_order_release);
  }
  ownBlocks_[block][size_ & kBlockMask] = node;
  ++size_;
}

template <typename NodeType>
void PedigreeStore::NodeTable<NodeType>::GrowTable() {
  tableBits_ = std::max(tableBits_ + 1, 10);
  table_.assign(size_t{1} << tableBits_, 0);
  tableMask_ = table_.size() - 1;
  for (uint32_t number = 1; number < size_; ++number) {
    size_t place = PlaceOf((*this)[number], tableBits_);
    while (table_[place] != 0) place = (place + 1) & tableMask_;
    table_[place] = number;
  }
}

template <typename NodeType>
size_t PedigreeStore::NodeTable<NodeType>::Bytes() const {
  size_t bytes = table_.capacity() * sizeof(uint32_t);
  bytes += ownBlocks_.size() * (sizeof(NodeType) << kBlockBits);
  for (size_t size = 8; size <= blockTableSize_; size *= 2) bytes += size * sizeof(NodeType*);
  return bytes;
}

// From generation 7 up to the horse, each position's node made of its name and its parents'
// nodes, which are found in `nodes` at the places of the generation below: the node of
// position k of a generation overwrites a place the generation below no longer needs.
uint32_t PedigreeStore::Add(const std::array<uint32_t, kSlotCount>& numbers) {
  std::array<uint32_t, 1u << kLastNodes> nodes;
  for (uint32_t k = 0; k < nodes.size(); ++k) {
    const uint32_t f = FirstOf(kLastNodes) + k;
    nodes[k] =
        last_.Intern({{numbers[f], numbers[2 * f + 1], numbers[2 * f + 2], numbers[4 * f + 3],
                       numbers[4 * f + 4], numbers[4 * f + 5], numbers[4 * f + 6]}});
  }
  for (int g = kLastNodes - 1; g >= 0; --g) {
    const uint32_t first = FirstOf(g);
    for (uint32_t k = 0; k <= first; ++k) {
      nodes[k] = inner_.Intern({{numbers[first + k], nodes[2 * k], nodes[2 * k + 1]}});
    }
  }
  return nodes[0];
}

// Down from the horse, each position's place holds its node until the node gives it its name
// and its parents' places their nodes; generation 7's nodes give the names of the three
// generations they hold.
void PedigreeStore::Numbers(uint32_t pedigree, std::array<uint32_t, kSlotCount>& numbers) const {
  using Inner = NodeTable<Node>;
  using Last = NodeTable<LastNode>;
  numbers[0] = pedigree;
  const Node* const* inner = inner_.Blocks();
  for (uint32_t f = 0; f < FirstOf(kLastNodes); ++f) {
    const uint32_t number = numbers[f];
    const Node& node = inner[number >> Inner::kBlockBits][number & Inner::kBlockMask];
    numbers[f] = node.Numbers[0];
    numbers[2 * f + 1] = node.Numbers[1];
    numbers[2 * f + 2] = node.Numbers[2];
  }
  const LastNode* const* last = last_.Blocks();
  for (uint32_t f = FirstOf(kLastNodes); f < FirstOf(kLastNodes + 1); ++f) {
    const uint32_t number = numbers[f];
    const LastNode& node = last[number >> Last::kBlockBits][number & Last::kBlockMask];
    numbers[f] = node.Numbers[0];
    std::copy_n(&node.Numbers[1], 2, &numbers[2 * f + 1]);
    std::copy_n(&node.Numbers[3], 4, &numbers[4 * f + 3]);
  }
}

size_t PedigreeStore::NodeCount() const { return inner_.Size() - 1 + last_.Size() - 1; }

size_t PedigreeStore::Bytes() const { return sizeof *this + inner_.Bytes() + last_.Bytes(); }

PedigreeStore::PedigreeStore() = default;
PedigreeStore::~PedigreeStore() = default;
