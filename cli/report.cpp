#include "cli/report.hpp"

#include <cstdio>

namespace korvel::cli {

namespace {

// Bytes of the UTF-8 sequence that starts at `at`, or 1 for a byte that starts none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xF4) return 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (text.size() - at < length) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F, in UTF-8 or as a byte of their own
// (a terminal may take U+009B, or the byte 0x9B, as the start of an escape sequence). `at` is
// where a sequence starts. Answers how many bytes the control takes.
std::size_t ControlLength(const std::string& text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) return 1;
  if (byte == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
      return octal;
    }
  }
}

}  // namespace

std::string Quoted(const std::string& name) {
  bool hasControl = false;
  for (std::size_t i = 0; i < name.size() && !hasControl; i += SequenceLength(name, i)) {
    hasControl = ControlLength(name, i) != 0;
  }
  if (!hasControl) return name;
  // Plain runs go in '...', controls in $'...'; a quote inside a plain run is '\''.
  std::string out;
  bool inPlain = false;
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t length = ControlLength(name, i)) {
      if (inPlain) out += '\'';
      inPlain = false;
      out += "$'";
      for (std::size_t k = 0; k < length; ++k)
        out += Escaped(static_cast<unsigned char>(name[i + k]));
      out += '\'';
      i += length;
      continue;
    }
    if (!inPlain) out += '\'';
    inPlain = true;
    if (name[i] == '\'') {
      out += "'\\''";
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(name, i);
    out.append(name, i, length);
    i += length;
  }
  if (inPlain) out += '\'';
  return out;
}

std::string QuotedWord(const std::string& word) {
  const std::string quoted = Quoted(word);
  return quoted == word ? "'" + word + "'" : quoted;
}

std::string FormatError(const FileError& error) {
  return "pallisk: " + Quoted(error.file) + ": " + error.reason;
}

void PrintError(const FileError& error) {
  std::fprintf(stderr, "%s\n", FormatError(error).c_str());
}

void PrintUsageError(const std::string& message) {
  std::fprintf(stderr, "pallisk: %s (try pallisk --help)\n", message.c_str());
}

}  // namespace korvel::cli
