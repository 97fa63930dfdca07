#include "platform/narrow_path.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#endif

namespace korvel::platform {

std::string Utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p != 0; ++p) {
    char32_t code = *p;
    if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
      ++p;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;  // unpaired surrogate
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

bool HasLoneSurrogate(const KorvelPathChar* text) {
  for (const KorvelPathChar* p = text; *p != 0; ++p) {
    const auto unit = static_cast<char32_t>(*p);
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    const auto next = static_cast<char32_t>(p[1]);
    if (unit > 0xDBFF || next < 0xDC00 || next > 0xDFFF) return true;
    ++p;  // a whole pair
  }
  return false;
}

#ifdef _WIN32
namespace {

// The ANSI code page's exact form of `wide`, or false. Best-fit mapping is off and the result
// must convert back to the same units: "ō" must not become "o", nor "／" a "/" that reaches
// another folder. The sizes are the conversion's own answers, since a UTF-8 code page takes
// three bytes per unit (four per pair).
bool ExactAnsi(const wchar_t* wide, std::string& narrow) {
  const bool utf8 = GetACP() == CP_UTF8;
  // UTF-8 refuses the best-fit flag and the used-default report; it needs neither.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* const report = utf8 ? nullptr : &defaulted;
  const int size = WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr, report);
  if (size <= 0 || defaulted) return false;
  std::string buffer(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, wide, -1, buffer.data(), size, nullptr, report) != size ||
      defaulted) {
    return false;
  }
  const int units =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, buffer.data(), size, nullptr, 0);
  if (units <= 0) return false;
  std::wstring back(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, buffer.data(), size, back.data(), units) !=
          units ||
      std::wcscmp(back.c_str(), wide) != 0) {
    return false;
  }
  narrow = buffer.c_str();
  return true;
}

}  // namespace
#endif

NarrowPath::NarrowPath(const KorvelPathChar* widePath) : isNull_(widePath == nullptr) {
  if (isNull_) return;
  if (HasLoneSurrogate(widePath)) {
    isNull_ = true;
    return;
  }
#ifdef _WIN32
  isNull_ = !ExactAnsi(widePath, narrow_);
#else
  narrow_ = Utf16ToUtf8(widePath);
#endif
}

}  // namespace korvel::platform
