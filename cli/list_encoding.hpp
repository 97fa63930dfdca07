// The text encodings of a list of names, as Windows tools write them too: UTF-8 (Notepad and
// PowerShell 7 may begin it with a byte-order mark) and UTF-16 (PowerShell 5's ">" and
// Out-File), told apart by the byte-order mark at the start of the list.
#pragma once

#include <cstdio>
#include <string>

namespace korvel::cli {

// Reads a list as the bytes of UTF-8 text, one at a time, and never more than the bytes it
// answers need: a list still being written gives each name as soon as it is there. A UTF-8
// byte-order mark is dropped; UTF-16 with its mark, in either byte order, becomes UTF-8; anything
// else passes as it is (a name is bytes on Linux).
class ListDecoder {
 public:
  explicit ListDecoder(std::FILE* file) : file_(file) {}

  // The next byte, or EOF at the end of the list, on a read error (ferror tells) and at a fault
  // in the encoding (Problem tells).
  int Get();
  // Empty unless the list claimed UTF-16 and broke it: half a unit at the end, or a surrogate
  // without its other half.
  const std::string& Problem() const { return problem_; }

 private:
  enum class Encoding { kUnknown, kBytes, kUtf16LittleEndian, kUtf16BigEndian };

  void Detect();
  bool DecodeUtf16();  // fills pending_ with the next character's UTF-8
  bool ReadUnit(char32_t& unit);

  std::FILE* file_;
  Encoding encoding_ = Encoding::kUnknown;
  unsigned char pending_[4] = {};
  int pendingCount_ = 0;
  int pendingAt_ = 0;
  unsigned long long units_ = 0;  // UTF-16 units read, for the message
  std::string problem_;
};

}  // namespace korvel::cli
