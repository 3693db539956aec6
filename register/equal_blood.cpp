// The register's groups: the lookup of a name's head and the joining of two names.
#include "register/equal_blood.h"

#include <algorithm>

std::string EqualBlood::FindHead(std::string_view name) const {
  auto found = index_.find(name);
  if (found == index_.end()) return {};
  const NameIndex& entry = found->second;
  if (entry.headEntries > 0) return std::string(name);
  if (entry.firstMemberPair != NameIndex::kNoPair) return memberPairs_[entry.firstMemberPair].Head;
  return {};
}

int EqualBlood::AddEqualPair(const std::string& nameA, const std::string& nameB) {
  std::string headA = FindHead(nameA);
  std::string headB = FindHead(nameB);
  if (!headA.empty() && headA == headB) return 1;
  if (headA.empty() && headB.empty()) {
    AppendHead(nameA);
    AppendPair(nameA, nameB);
  } else if (headB.empty()) {
    AppendPair(headA, nameB);
  } else if (headA.empty()) {
    AppendPair(headB, nameA);
  } else {
    // The first name's group survives; the other head becomes an ordinary member.
    RemoveFirstHead(headB);
    RenameHead(headB, headA);
    AppendPair(headA, headB);
  }
  return 1;
}

void EqualBlood::AppendHead(std::string name) {
  ++index_[name].headEntries;
  headNames_.push_back(std::move(name));
}

void EqualBlood::AppendPair(std::string head, std::string member) {
  size_t pair = memberPairs_.size();
  index_[head].headedPairs.push_back(pair);
  NameIndex& entry = index_[member];
  if (entry.firstMemberPair == NameIndex::kNoPair) entry.firstMemberPair = pair;
  memberPairs_.push_back({std::move(head), std::move(member)});
}

void EqualBlood::RemoveFirstHead(const std::string& name) {
  auto first = std::find(headNames_.begin(), headNames_.end(), name);
  if (first == headNames_.end()) return;  // only a hand-made file has a pair without its head
  headNames_.erase(first);
  --index_.find(name)->second.headEntries;
}

// Every pair whose Head is `from` gets the Head `to`, keeping its place.
void EqualBlood::RenameHead(const std::string& from, const std::string& to) {
  auto found = index_.find(from);
  if (found == index_.end() || found->second.headedPairs.empty()) return;
  std::vector<size_t> moved = std::move(found->second.headedPairs);
  found->second.headedPairs.clear();
  for (size_t pair : moved) memberPairs_[pair].Head = to;
  std::vector<size_t>& target = index_[to].headedPairs;
  target.insert(target.end(), moved.begin(), moved.end());
}
