// The pedigrees one worker has read, each ancestry kept once however many pedigrees share it.
//
// The horses of a run share most of their ancestors, and an ancestor that stands at the same
// generation of two pedigrees mostly has the same ancestry behind it there. A position and
// everything behind it is therefore a node: its name's pool number and the numbers of its two
// parents' nodes; at generation 7 a node holds the names of its three generations (7, 8 and
// 9) itself. Equal nodes are one, so that a pedigree is the node of its horse, and a pedigree
// whose sire is in the store adds only the nodes of its own and its dam's side. A node is
// read as it was made, at the generation of its position and its parents' at the next, so
// the nodes of generations 0 to 6 share one table: a node found there with the numbers a
// position needs is that position's node, whichever generation made it. Nothing of a
// pedigree is lost: a name at two generations, homonyms with different parents, positions
// without a name with or without ancestors behind them are all nodes of their own wherever
// their ancestries differ.
//
// A store belongs to one worker (HorseStages), which alone adds to it while it reads. The
// nodes never move once added, and the table of their blocks is replaced, never changed in
// place, when it grows, so a pedigree handed to another thread can be read there while its
// worker adds further pedigrees: reading takes no lock. Once the stage that reads the files
// is over, every worker may read every store.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/pedigree_position.h"

class PedigreeStore {
 public:
  PedigreeStore();
  ~PedigreeStore();
  PedigreeStore(const PedigreeStore&) = delete;
  PedigreeStore& operator=(const PedigreeStore&) = delete;

  // The pedigree whose positions have the pool numbers `numbers` (by FlatIndex, 0 for a
  // position without a name); what it gives back is the pedigree's number in this store.
  uint32_t Add(const std::array<uint32_t, kSlotCount>& numbers);
  // The numbers of the pedigree that Add numbered `pedigree`, exactly as they were added.
  void Numbers(uint32_t pedigree, std::array<uint32_t, kSlotCount>& numbers) const;

  // The nodes stored, and the bytes the store takes, tables included: the store's figures.
  size_t NodeCount() const;
  size_t Bytes() const;

 private:
  // The generation whose nodes hold the names of the generations behind them.
  static constexpr int kLastNodes = kLastGeneration - 2;

  // A position of generations 0 to 6: its name and its parents' nodes.
  struct Node {
    std::array<uint32_t, 3> Numbers;  // the name, the sire's node, the dam's node
  };
  // A position of generation 7: its name, its parents' and its grandparents' (sire's sire,
  // sire's dam, dam's sire, dam's dam).
  struct LastNode {
    std::array<uint32_t, 7> Numbers;
  };

  // Distinct nodes, numbered in the order they came; 0 is the empty ancestry, no name at any
  // position of it. The nodes lie in blocks of a fixed size that never move; the table of
  // the blocks is replaced by a larger copy when it is full, the old ones kept until the
  // store goes, so that a reader never sees one change.
  template <typename NodeType>
  class NodeTable {
   public:
    NodeTable();
    uint32_t Intern(const NodeType& node);
    // The blocks of the nodes added so far, by number: node n is blocks[n >> kBlockBits]
    // [n & kBlockMask].
    const NodeType* const* Blocks() const { return blocks_.load(std::memory_order_acquire); }
    size_t Size() const { return size_; }
    size_t Bytes() const;

    static constexpr int kBlockBits = 9;
    static constexpr uint32_t kBlockMask = (1u << kBlockBits) - 1;

   private:
    const NodeType& operator[](uint32_t number) const {
      return ownBlocks_[number >> kBlockBits][number & kBlockMask];
    }
    static size_t PlaceOf(const NodeType& node, int tableBits);
    uint32_t Insert(size_t place, const NodeType& node);
    void Append(const NodeType& node);
    void GrowTable();

    std::vector<std::unique_ptr<NodeType[]>> ownBlocks_;
    std::vector<std::unique_ptr<const NodeType*[]>> blockTables_;  // the current one last
    size_t blockTableSize_ = 0;
    std::atomic<const NodeType* const*> blocks_{nullptr};
    uint32_t size_ = 0;
    // Open addressing by the node's hash: the node's number, 0 for a free place; at most
    // half full. Only the worker that adds nodes looks at it.
    std::vector<uint32_t> table_;
    int tableBits_ = 0;
    size_t tableMask_ = 0;
  };

  NodeTable<Node> inner_;     // of generations 0 to 6
  NodeTable<LastNode> last_;  // of generation 7, with 8 and 9
};
