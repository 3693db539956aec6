// A mating's record in the scratch file, in the byte order of the machine, since only the
// process that wrote it reads it:
//   kind (1 byte)            kPath, kNoRow or kRow
//   PED file, report, failure, other parent   each a 4-byte count, then its bytes
//   the row (kRow only)      as EncodeMatingRow writes it
// A record is read back whole; one that does not hold what its fields say is a failure of the
// file, never a row shown in part.
#include "app/batch/index/mating_rows.h"

#include <cerrno>
#include <cstring>
#include <type_traits>

#include "platform/file_error.h"

namespace {

constexpr uint8_t kPath = 0;   // a path that gave no file
constexpr uint8_t kNoRow = 1;  // a file that failed before its analysis
constexpr uint8_t kRow = 2;

template <typename T>
void Put(std::string& out, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutText(std::string& out, std::string_view text) {
  Put(out, static_cast<uint32_t>(text.size()));
  out += text;
}

void PutPlace(std::string& out, CompactIndexRow::Text text) {
  Put(out, text.Start);
  Put(out, text.Size);
}

// Reads the fields of a record in turn; a field beyond its end leaves the reader failed.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

  template <typename T>
  T Get() {
    T value{};
    if (rest_.size() < sizeof(T)) {
      whole_ = false;
      return value;
    }
    std::memcpy(&value, rest_.data(), sizeof(T));
    rest_.remove_prefix(sizeof(T));
    return value;
  }
  std::string_view GetText() {
    const auto size = Get<uint32_t>();
    if (size > rest_.size()) {
      whole_ = false;
      return {};
    }
    std::string_view text = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return text;
  }
  CompactIndexRow::Text GetPlace(size_t textsSize) {
    CompactIndexRow::Text text{Get<uint32_t>(), Get<uint32_t>()};
    if (text.Start > textsSize || text.Size > textsSize - text.Start) whole_ = false;
    return text;
  }
  // Every field was there and nothing is left over.
  bool Whole() const { return whole_ && rest_.empty(); }
  bool Failed() const { return !whole_; }

 private:
  std::string_view rest_;
  bool whole_ = true;
};

void ReadCrosses(FieldReader& in, CompactIndexRow& row) {
  const size_t texts = row.Texts.size();
  const auto crosses = in.Get<uint32_t>();
  for (uint32_t i = 0; i < crosses && !in.Failed(); ++i) {
    CompactIndexRow::Cross& cross = row.Crosses.emplace_back();
    cross.Head = in.GetPlace(texts);
    cross.FirstName = in.Get<uint32_t>();
    cross.NameCount = in.Get<uint32_t>();
    cross.Notation = in.GetPlace(texts);
    cross.Blood = in.Get<int>();
    cross.Caution = in.Get<uint8_t>();
  }
  const auto names = in.Get<uint32_t>();
  for (uint32_t i = 0; i < names && !in.Failed(); ++i) row.Names.push_back(in.GetPlace(texts));
}

// The crosses' names are among the row's names.
bool NamesFit(const CompactIndexRow& row) {
  for (const CompactIndexRow::Cross& cross : row.Crosses) {
    if (cross.FirstName > row.Names.size() ||
        cross.NameCount > row.Names.size() - cross.FirstName) {
      return false;
    }
  }
  return true;
}

// The fields in the order EncodeMatingRow writes them.
bool ReadRow(FieldReader& in, CompactIndexRow& row) {
  row.Texts = in.GetText();
  const size_t texts = row.Texts.size();
  row.HorseName = in.GetPlace(texts);
  ReadCrosses(in, row);
  row.Weak = in.Get<int>();
  row.Defect = in.Get<int>();
  row.WeakAndDefect = in.GetPlace(texts);
  row.InfluenceBalance = in.GetPlace(texts);
  row.Inbreeding = in.Get<double>();
  row.InbreedingText = in.GetPlace(texts);
  row.CompletenessText = in.GetPlace(texts);
  row.Unknown = in.Get<int>();
  row.Strongest = in.Get<int>();
  row.Caution = in.Get<uint8_t>();
  row.Noted = in.GetPlace(texts);
  return !in.Failed() && NamesFit(row);
}

}  // namespace

// Field by field: a cross's padding bytes hold nothing to keep.
void EncodeMatingRow(const CompactIndexRow& row, std::string& record) {
  constexpr size_t kFixedBytes = 96;  // the row's counts, places and numbers
  constexpr size_t kCrossBytes = 29;
  constexpr size_t kNameBytes = 8;
  record.clear();
  record.reserve(kFixedBytes + row.Texts.size() + kCrossBytes * row.Crosses.size() +
                 kNameBytes * row.Names.size());
  PutText(record, row.Texts);
  PutPlace(record, row.HorseName);
  Put(record, static_cast<uint32_t>(row.Crosses.size()));
  for (const CompactIndexRow::Cross& cross : row.Crosses) {
    PutPlace(record, cross.Head);
    Put(record, cross.FirstName);
    Put(record, cross.NameCount);
    PutPlace(record, cross.Notation);
    Put(record, cross.Blood);
    Put(record, cross.Caution);
  }
  Put(record, static_cast<uint32_t>(row.Names.size()));
  for (CompactIndexRow::Text name : row.Names) PutPlace(record, name);
  Put(record, row.Weak);
  Put(record, row.Defect);
  PutPlace(record, row.WeakAndDefect);
  PutPlace(record, row.InfluenceBalance);
  Put(record, row.Inbreeding);
  PutPlace(record, row.InbreedingText);
  PutPlace(record, row.CompletenessText);
  Put(record, row.Unknown);
  Put(record, row.Strongest);
  Put(record, row.Caution);
  PutPlace(record, row.Noted);
}

KeptMatingRows::KeptMatingRows(const std::string& folder) : file_(folder) {}

void KeptMatingRows::AddPath(std::string_view name, std::string_view failure) {
  Keep(kPath, {name, {}, failure, {}}, {}, {.Failed = true});
}

void KeptMatingRows::Add(const RunIndexRow& mating, std::string_view row, const MatingRank& rank) {
  Keep(row.empty() ? kNoRow : kRow, mating, row, rank);
}

// The row goes to the file as it came from its worker, after the record's other fields.
void KeptMatingRows::Keep(uint8_t kind, const RunIndexRow& mating, std::string_view row,
                          const MatingRank& rank) {
  record_.clear();
  Put(record_, kind);
  PutText(record_, mating.PedFile);
  PutText(record_, mating.ReportFile);
  PutText(record_, mating.Failure);
  PutText(record_, mating.OtherParent);
  const uint64_t offset = file_.Append(record_);
  file_.Append(row);
  places_.push_back({offset, record_.size() + row.size()});
  ranks_.push_back(rank);
}

void KeptMatingRows::Check(const std::string& path) const {
  if (file_.Error() != 0) throw FileError::FromErrno(file_.Error(), path);
}

const IndexHorse& KeptMatingRows::Read(size_t i, const std::string& path) {
  if (!file_.Read(places_[i].Offset, places_[i].Size, record_)) Check(path);
  if (!Decode()) throw FileError::FromErrno(EIO, path);
  return horse_;
}

// The views of horse_ are into record_, the row's texts are copied into row_.
bool KeptMatingRows::Decode() {
  FieldReader in(record_);
  const auto kind = in.Get<uint8_t>();
  horse_.PedFile = in.GetText();
  horse_.ReportFile = in.GetText();
  horse_.Failure = in.GetText();
  horse_.OtherParent = in.GetText();
  row_ = CompactIndexRow();
  horse_.Row = kind == kPath ? nullptr : &row_;
  if (kind == kRow && !ReadRow(in, row_)) return false;
  return kind <= kRow && in.Whole();
}
