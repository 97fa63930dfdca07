/*
 * Get is the decoder's only entry. Its first call runs Detect, which consumes a byte-order mark
 * and keeps bytes that turned out not to be one in pending_ so they come out first. UTF-16 becomes
 * UTF-8 one character at a time: ReadUnit pairs bytes, and DecodeUtf16 writes the character's
 * bytes into pending_. Plain bytes pass through, checked by IsUtf8 when utf8Only_ is set. Once
 * problem_ is set, every later Get answers EOF.
 */
#include "cli/list_encoding.hpp"

namespace korvel::cli {

// Reads only as far as a byte-order mark could go: "ab\n" gives its "a" without waiting for more.
void ListDecoder::Detect() {
  // Set first, so an empty list or any start that is not a mark counts as plain bytes.
  encoding_ = Encoding::kBytes;
  const int first = std::getc(file_);
  if (first == EOF) return;
  pending_[pendingCount_++] = static_cast<unsigned char>(first);
  if (first != 0xEF && first != 0xFF && first != 0xFE) return;
  const int second = std::getc(file_);
  if (second == EOF) return;
  pending_[pendingCount_++] = static_cast<unsigned char>(second);
  if (first == 0xFF && second == 0xFE) {
    encoding_ = Encoding::kUtf16LittleEndian;
  } else if (first == 0xFE && second == 0xFF) {
    encoding_ = Encoding::kUtf16BigEndian;
  } else if (first == 0xEF && second == 0xBB) {
    const int third = std::getc(file_);
    if (third == EOF) return;
    pending_[pendingCount_++] = static_cast<unsigned char>(third);
    if (third != 0xBF) return;
    // The count starts past the mark, so positions in the not-UTF-8 message match the file's
    // bytes.
    bytes_ = 3;
  } else {
    return;
  }
  // A near miss such as EF BB 41 returned earlier, so its bytes stay pending and are read as text.
  pendingCount_ = 0;  // the mark is no part of a name
}

// Bytes 41 00 give U+0041 little-endian. An end between two units is a plain end, while a lone
// last byte sets problem_ unless it came from a read error.
bool ListDecoder::ReadUnit(char32_t& unit) {
  const int first = std::getc(file_);
  if (first == EOF) return false;
  const int second = std::getc(file_);
  if (second == EOF) {
    if (!std::ferror(file_)) problem_ = "the UTF-16 list ends in half a character";
    return false;
  }
  ++units_;
  unit = encoding_ == Encoding::kUtf16LittleEndian ? char32_t(first) | char32_t(second) << 8
                                                   : char32_t(first) << 8 | char32_t(second);
  return true;
}

bool ListDecoder::DecodeUtf16() {
  char32_t code = 0;
  if (!ReadUnit(code)) return false;
  if (code >= 0xD800 && code <= 0xDFFF) {
    char32_t low = 0;
    // A high surrogate must be followed by a low one. A low one first, or a high one followed by
    // anything else, is a fault.
    if (code > 0xDBFF || !ReadUnit(low) || low < 0xDC00 || low > 0xDFFF) {
      if (problem_.empty() && !std::ferror(file_)) {
        problem_ = "the UTF-16 list holds a lone surrogate at unit " + std::to_string(units_);
      }
      return false;
    }
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  // pending_ is refilled for each character. Four bytes are the most one character needs.
  pendingAt_ = 0;
  pendingCount_ = 0;
  const auto put = [this](char32_t byte) {
    pending_[pendingCount_++] = static_cast<unsigned char>(byte);
  };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | code >> 6);
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | code >> 12);
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | code >> 18);
    put(0x80 | (code >> 12 & 0x3F));
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  }
  return true;
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ListDecoder::IsUtf8(int byte) {
  // Counts each byte checked, so the count is the 1-based position of the current byte.
  ++bytes_;
  if (continuations_ > 0) {
    // E0, ED, F0 and F4 narrow the range of the first continuation byte only, and the range then
    // returns to 80..BF. E0 80 is overlong because 80 is below A0.
    if (byte < low_ || byte > high_) return false;
    --continuations_;
    low_ = 0x80;
    high_ = 0xBF;
    return true;
  }
  if (byte < 0x80) return true;
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuations_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuations_ = 2;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuations_ = 3;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  } else {
    // C0, C1, F5..FF and a continuation byte where a lead byte belongs.
    return false;
  }
  return true;
}

int ListDecoder::Get() {
  if (encoding_ == Encoding::kUnknown) Detect();
  if (!problem_.empty()) return EOF;
  if (encoding_ != Encoding::kBytes) {
    if (pendingAt_ < pendingCount_) return pending_[pendingAt_++];
    return DecodeUtf16() ? pending_[pendingAt_++] : EOF;
  }
  // Bytes that Detect held back pass through the same UTF-8 check as the rest.
  const int byte = pendingAt_ < pendingCount_ ? pending_[pendingAt_++] : std::getc(file_);
  if (!utf8Only_) return byte;
  // At the end, a sequence still owed bytes is cut-off text unless a read error ended it. The
  // message then names the byte after the last one.
  if (byte == EOF ? continuations_ > 0 && !std::ferror(file_) : !IsUtf8(byte)) {
    problem_ = "the list is neither UTF-8 nor UTF-16 with a byte-order mark (at byte " +
               std::to_string(bytes_ + (byte == EOF ? 1 : 0)) + "): save it as UTF-8";
    return EOF;
  }
  return byte;
}

}  // namespace korvel::cli
