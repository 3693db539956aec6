// Text files written as a C text-mode stream writes them: every LF becomes CR LF.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Appends `text` to `out` with every LF written as CR LF, as a text file holds it.
void AppendWithCrLf(std::string& out, std::string_view text);

// Creates the file, or truncates an existing one. Failures of the create, a write or the
// close raise FileError with the path. A writer destroyed without Close() closes the file
// silently and keeps what was written so far.
class TextFileWriter {
 public:
  explicit TextFileWriter(const std::string& path);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void Write(std::string_view text);
  // Writes `text` as it stands, for text that has its CR LF line ends already.
  void WriteAsIs(std::string_view text);
  TextFileWriter& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  void Close();

 private:
  void Flush();

  std::string path_;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;  // written text, not yet handed to the file
  size_t used_ = 0;
  size_t capacity_ = 0;
};
