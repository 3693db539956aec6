// The register loader over arbitrary bytes: a damaged file raises FileError and nothing
// else, and what was loaded is stored and loaded again without change. The run's load of a
// whole file, which keeps a plain file's bytes as its names' texts, must load what the
// archive loads, fail where it fails, and store the same bytes, in one piece or in many, also
// after joins that merge loaded groups.
// Input: the bytes of an EqualData.dat.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/archive.h"
#include "platform/file_error.h"
#include "register/equal_blood.h"

namespace {

constexpr size_t kMaxInput = 1 << 18;

std::string Stored(EqualBlood& reg) {
  Archive out = Archive::StoringToMemory();
  reg.Serialize(out);
  out.Close();
  return out.StoredBytes();
}

std::string StoredInPieces(const EqualBlood& reg) {
  std::string bytes;
  reg.StoreInPieces([&bytes](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

// Joins of loaded names, chosen by the input's last bytes, as a run's extraction makes them:
// they merge loaded groups, which changes places that a loaded file's bytes hold.
void JoinLoadedNames(EqualBlood& reg, const std::string& bytes) {
  std::vector<std::string> names = reg.HeadNames();
  for (const EqualPair& pair : reg.MemberPairs()) names.push_back(pair.Member);
  if (names.size() < 2) return;
  auto nameAt = [&](size_t fromEnd) -> const std::string& {
    return names[static_cast<unsigned char>(bytes[bytes.size() - 1 - fromEnd]) % names.size()];
  };
  for (size_t i = 0; i + 1 < std::min<size_t>(bytes.size(), 8); i += 2) {
    const std::string& a = nameAt(i);
    const std::string& b = nameAt(i + 1);
    if (!a.empty() && !b.empty() && a != b) reg.AddEqualPair(a, b);
  }
}

// Whether the file's load raises, and what it loaded, the same as the archive's; and the
// same joins made after both loads store the same bytes.
void CheckFileLoad(const std::string& bytes, bool archiveFailed, const EqualBlood& byArchive,
                   const std::string& stored) {
  EqualBlood reg;
  bool failed = false;
  try {
    reg.LoadFileBytes(bytes, "EqualData.dat");
  } catch (const FileError&) {
    failed = true;
  }
  if (failed != archiveFailed) std::abort();
  if (StoredInPieces(reg) != stored) std::abort();
  EqualBlood joined = byArchive;
  JoinLoadedNames(joined, bytes);
  JoinLoadedNames(reg, bytes);
  if (StoredInPieces(reg) != Stored(joined)) std::abort();
}

// The register's index must answer as the linear first-match rule does, duplicates and
// broken groups of a hand-made file included: a head names itself, else the first pair that
// has the name as its member names its head. The rule's answers for every name, in one pass,
// so that checking all the names costs linear time as the index does.
std::unordered_map<std::string, std::string> FirstMatchHeads(const EqualBlood& reg) {
  std::unordered_map<std::string, std::string> heads;
  for (const std::string& head : reg.HeadNames()) heads.emplace(head, head);
  for (const EqualPair& pair : reg.MemberPairs()) heads.emplace(pair.Member, pair.Head);
  return heads;
}

void CheckFindHead(const EqualBlood& reg,
                   const std::unordered_map<std::string, std::string>& expected,
                   const std::string& name) {
  auto found = expected.find(name);
  if (reg.FindHead(name) != (found == expected.end() ? std::string() : found->second)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  EqualBlood reg;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Archive in = Archive::LoadingFrom(bytes, "EqualData.dat", "the register file");
  bool failed = false;
  try {
    reg.Serialize(in);
  } catch (const FileError&) {
    // Damage is reported; what was read before it stays and must behave like any register.
    failed = true;
  }
  std::string first = Stored(reg);
  CheckFileLoad(bytes, failed, reg, first);
  EqualBlood again;
  Archive reread = Archive::LoadingFrom(first, "EqualData.dat", "the register file");
  again.Serialize(reread);
  if (Stored(again) != first) std::abort();

  const std::unordered_map<std::string, std::string> expected = FirstMatchHeads(reg);
  for (const std::string& head : reg.HeadNames()) CheckFindHead(reg, expected, head);
  for (const EqualPair& pair : reg.MemberPairs()) {
    CheckFindHead(reg, expected, pair.Head);
    CheckFindHead(reg, expected, pair.Member);
  }
  // Joining names of a loaded (perhaps inconsistent) register must not break it either.
  if (reg.MemberPairs().size() >= 2) {
    const auto& pairs = reg.MemberPairs();
    std::string a = pairs.front().Member, b = pairs.back().Member;
    if (!a.empty() && !b.empty() && a != b) reg.AddEqualPair(a, b);
  }
  reg.AddEqualPair("fuzz head", "fuzz member");
  if (reg.FindHead("fuzz member").empty()) std::abort();
  return 0;
}
