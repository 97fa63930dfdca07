#include "cli/list_encoding.hpp"

namespace korvel::cli {

// Reads only as far as a byte-order mark could go: "ab\n" gives its "a" without waiting for more.
void ListDecoder::Detect() {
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
  } else {
    return;
  }
  pendingCount_ = 0;  // the mark is no part of a name
}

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
    if (code > 0xDBFF || !ReadUnit(low) || low < 0xDC00 || low > 0xDFFF) {
      if (problem_.empty() && !std::ferror(file_)) {
        problem_ = "the UTF-16 list holds a lone surrogate at unit " + std::to_string(units_);
      }
      return false;
    }
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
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

int ListDecoder::Get() {
  if (encoding_ == Encoding::kUnknown) Detect();
  if (pendingAt_ < pendingCount_) return pending_[pendingAt_++];
  if (!problem_.empty()) return EOF;
  if (encoding_ == Encoding::kBytes) return std::getc(file_);
  return DecodeUtf16() ? pending_[pendingAt_++] : EOF;
}

}  // namespace korvel::cli
