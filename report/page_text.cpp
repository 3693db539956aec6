// PageText's growth and the conversions between its CR LF line ends and bare LF.
#include "report/page_text.h"

#include <algorithm>

PageText::PageText(size_t reserve)
    : data_(std::make_unique_for_overwrite<char[]>(reserve)), capacity_(reserve) {}

void PageText::Grow(size_t more) {
  // Doubling keeps many small appends from each copying the whole text, size_ + more covers a
  // piece larger than that, and 256 is the floor: a full buffer of 1 byte grows straight to 256.
  size_t capacity = std::max({2 * capacity_, size_ + more, size_t{256}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void AppendWithCrLf(PageText& out, std::string_view text) {
  for (size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
    out.append(text.substr(0, lineEnd));
    out.append("\r\n");
    text.remove_prefix(lineEnd + 1);
  }
  out.append(text);
}

std::string WithLfLineEnds(std::string_view page) {
  std::string text;
  text.reserve(page.size());
  for (size_t lineEnd; (lineEnd = page.find('\n')) != std::string_view::npos;) {
    // Just one CR before the LF is dropped, so CR CR LF leaves CR LF; testing lineEnd > 0 first
    // keeps an LF at the start from reading before the view.
    size_t kept = lineEnd > 0 && page[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
    text.append(page.substr(0, kept)).push_back('\n');
    page.remove_prefix(lineEnd + 1);
  }
  text.append(page);
  return text;
}
