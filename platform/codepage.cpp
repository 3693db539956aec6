#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace {

// The bytes of the UTF-8 sequence that starts with `lead`; 1 for a byte that starts none.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

enum class Unit { Byte, Utf8Sequence, Utf16CodeUnit };

size_t UnitLength(Unit unit, unsigned char first) {
  switch (unit) {
    case Unit::Utf8Sequence:
      return Utf8SequenceLength(first);
    case Unit::Utf16CodeUnit:
      return 2;
    case Unit::Byte:
      break;
  }
  return 1;
}

// An open iconv conversion for one call. Opening one costs well under a microsecond with
// glibc, less than the texts a call converts cost to build.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      // Opening loads the conversion's module: with too little memory that fails too.
      if (errno == ENOMEM) throw std::bad_alloc();
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  iconv_t Handle() const { return cd_; }

 private:
  iconv_t cd_;
};

// One conversion through iconv; an input unit that cannot be converted is replaced by
// `replacement` and skipped.
std::string Convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, Unit unit) {
  Converter converter(to, from);
  iconv_t cd = converter.Handle();
  std::string out;
  out.reserve(input.size() * 2);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ (a bad sequence) or EINVAL (cut off at the end): replace and go on.
    out.append(replacement);
    size_t skip = std::min(UnitLength(unit, static_cast<unsigned char>(*in)), inLeft);
    in += skip;
    inLeft -= skip;
  }
  return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", Unit::Byte);
}

std::string Utf8ToSjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", Unit::Utf8Sequence);
}

std::string Utf16LeToSjis(std::string_view utf16le) {
  return Convert("CP932", "UTF-16LE", utf16le, "?", Unit::Utf16CodeUnit);
}
