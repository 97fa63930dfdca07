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
// else passes as it is where a name is bytes (Linux), and must be UTF-8 where names are text
// (Windows, whose ANSI lists, as "dir /b" writes them, would otherwise name files that are not
// there).
class ListDecoder {
 public:
#ifdef _WIN32
  static constexpr bool kNamesAreText = true;
#else
  static constexpr bool kNamesAreText = false;
#endif

  explicit ListDecoder(std::FILE* file, bool utf8Only = kNamesAreText)
      : file_(file), utf8Only_(utf8Only) {}

  // The next byte, or EOF at the end of the list, on a read error (ferror tells) and at a fault
  // in the encoding (Problem tells).
  int Get();
  // Empty unless the list claimed UTF-16 and broke it (half a unit at the end, a surrogate
  // without its other half), or is not UTF-8 where it must be.
  const std::string& Problem() const {
    return problem_;
  }

 private:
  enum class Encoding { kUnknown, kBytes, kUtf16LittleEndian, kUtf16BigEndian };

  void Detect();
  bool DecodeUtf16();  // fills pending_ with the next character's UTF-8
  bool ReadUnit(char32_t& unit);
  bool IsUtf8(int byte);  // the next byte of the text keeps it UTF-8 so far

  std::FILE* file_;
  bool utf8Only_;
  int continuations_ = 0;                   // bytes still owed to a UTF-8 sequence
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  unsigned long long bytes_ = 0;            // bytes read, for the message
  Encoding encoding_ = Encoding::kUnknown;
  unsigned char pending_[4] = {};
  int pendingCount_ = 0;
  int pendingAt_ = 0;
  unsigned long long units_ = 0;  // UTF-16 units read, for the message
  std::string problem_;
};

}  // namespace korvel::cli
