// The text of a static page while it is composed, with the CR LF line ends of its file.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// A page is composed of some five thousand short pieces: tags, names, numbers. Appended to a
// std::string, each costs a library call and a call of memcpy; here the room is checked and
// a short piece is copied inline, and a literal's length is known where it is appended.
// The member names follow std::string, so that code can append to either.
class PageText {
 public:
  explicit PageText(size_t reserve);
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;

  size_t size() const { return size_; }
  std::string_view View() const { return {data_.get(), size_}; }

  void append(std::string_view text) {
    if (capacity_ - size_ < text.size()) Grow(text.size());
    CopyShort(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  void append(const char* first, const char* last) {
    append(std::string_view(first, static_cast<size_t>(last - first)));
  }
  void push_back(char c) {
    if (capacity_ == size_) Grow(1);
    data_[size_++] = c;
  }
  PageText& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  PageText& operator+=(char c) {
    push_back(c);
    return *this;
  }
  // Appends `text`, which must be followed by kPadding bytes that may be read: a piece of a
  // store padded at its end (PaddedTexts), or of a PageText that keeps that room
  // (KeepRoom(kPadding)). The cells of a page are some four thousand such pieces; copied
  // in blocks of 32 bytes, each costs a few moves instead of a test of its length.
  static constexpr size_t kPadding = 32;
  void AppendPadded(std::string_view text) {
    WrittenUpTo(CopyPadded(RoomFor(text.size() + kPadding), text));
  }
  // For pieces appended one after the other through a plain pointer: the room for all of
  // them, `room` bytes with kPadding among them, is made once, the pieces are copied with
  // CopyPadded, and WrittenUpTo takes the end of the last.
  char* RoomFor(size_t room) {
    if (capacity_ - size_ < room) Grow(room);
    return data_.get() + size_;
  }
  void WrittenUpTo(char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  // Copies padded `text` to `to` and returns its end; up to 31 bytes after the end are
  // overwritten.
  static char* CopyPadded(char* to, std::string_view text) {
    size_t done = 0;
    do {
      std::memcpy(to + done, text.data() + done, 32);
      done += 32;
    } while (done < text.size());
    return to + text.size();
  }
  // Makes room for `more` bytes beyond the text; a view of the text is invalid after it.
  void KeepRoom(size_t more) {
    if (capacity_ - size_ < more) Grow(more);
  }
  // Appends a copy of `count` bytes of this text from `offset` on.
  void AppendOwn(size_t offset, size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    std::memcpy(data_.get() + size_, data_.get() + offset, count);
    size_ += count;
  }
  // Shortens the text to `size` bytes; a larger size is ignored.
  void Truncate(size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  // Pieces of up to 32 bytes are copied as two overlapping moves of a fixed width.
  static void CopyShort(char* to, const char* from, size_t n) {
    if (n > 32) {
      std::memcpy(to, from, n);
    } else if (n >= 16) {
      CopyEnds<16>(to, from, n);
    } else if (n >= 8) {
      CopyEnds<8>(to, from, n);
    } else if (n >= 4) {
      CopyEnds<4>(to, from, n);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  // The first and the last `kWidth` bytes of `n`, where kWidth <= n <= 2 * kWidth.
  template <size_t kWidth>
  static void CopyEnds(char* to, const char* from, size_t n) {
    char head[kWidth];
    char tail[kWidth];
    std::memcpy(head, from, kWidth);
    std::memcpy(tail, from + n - kWidth, kWidth);
    std::memcpy(to, head, kWidth);
    std::memcpy(to + n - kWidth, tail, kWidth);
  }
  void Grow(size_t more);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Texts kept one after the other in one store, with kPadding bytes after the last, so that
// PageText::AppendPadded may take any of them. Add every text first, then Seal the store;
// the views are valid from then on, for the life of the store.
class PaddedTexts {
 public:
  // The place of `text` in the store.
  struct Place {
    uint32_t Offset = 0;
    uint32_t Size = 0;
  };
  Place Add(std::string_view text) {
    Place place{static_cast<uint32_t>(store_.size()), static_cast<uint32_t>(text.size())};
    store_.append(text);
    return place;
  }
  void Seal() { store_.append(PageText::kPadding, '\0'); }
  std::string_view View(Place place) const { return {store_.data() + place.Offset, place.Size}; }

 private:
  std::string store_;
};

// Appends `text` with every LF written as CR LF, for pieces composed with bare LF.
void AppendWithCrLf(PageText& out, std::string_view text);
// `page` with CR LF line ends as text with bare LF: one CR less before every LF.
std::string WithLfLineEnds(std::string_view page);
