// The PED reader over arbitrary bytes: it must stay in bounds and store only what a name can
// be. Input: the bytes of a PED file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_reader.h"
#include "analysis/pooled_name.h"
#include "platform/line_reader.h"

namespace {

constexpr size_t kMaxInput = 1 << 18;

bool IsPlaceholder(const std::string& name) {
  return name.compare(0, 6, "\x96\xA2\x93\x6F\x98\x5E") == 0 || name.compare(0, 2, "(0") == 0;
}

// A stored name is a non-empty piece of one line that is no placeholder.
void CheckName(const std::string& name) {
  if (name.empty() || name.size() > LineReader::kMaxPiece || IsPlaceholder(name)) std::abort();
  if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  NamePool names;
  PedReader reader(names);
  auto analysis = std::make_unique<CorvaneAnalyze>();
  analysis->LoadPedText(bytes, reader);
  for (int g = 0; g < kGenerations; ++g) {
    for (const PedigreeSlot& slot : analysis->Slots[g]) {
      if (slot.Name.empty()) continue;
      CheckName(std::string(slot.Name.View()));
      CorvaneAnalyze::NormalizeHorseName(slot.Name);
    }
  }
  return 0;
}
