/*
 * Prints the headers of each BMP file named on the command line field by field, or a message for
 * each file it cannot read. RunInspect walks the files and keeps going after a failure. Inspect
 * reads the file's header bytes into a local buffer and prints the file header. It then prints
 * either the 40-byte information header's fields followed by PrintHeaderKindFields, or only
 * PrintHeaderKindFields for header kinds with their own field names. Failures come back as a
 * FileResult, which RunInspect prints on stderr.
 */
#include "cli/inspect.hpp"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cli/inspect_header_kinds.hpp"
#include "cli/report.hpp"
#include "korvel/bmp/header_inspection.hpp"
#include "korvel/ops/describe.hpp"

namespace korvel::cli {
namespace {

// Prints one line: the name padded to 16 columns, the value, and then the note after two spaces
// when there is one.
void Field(const char* name, std::int64_t value, const std::string& note = "") {
  std::printf("  %-16s %" PRId64 "%s\n", name, value, note.empty() ? "" : ("  " + note).c_str());
}

// The signature as the two characters it holds, so "BM" and near misses are readable.
std::string Letters(std::uint16_t type) {
  // Low byte first, as the bytes lie in the file, so 0x4D42 gives ("BM"). A byte outside printable
  // ASCII shows as \x and two hex digits, so 0x0000 gives ("\x00\x00").
  std::string text = "(\"";
  for (const int byte : {type & 0xFF, type >> 8}) {
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      text += escaped;
    }
  }
  return text + "\")";
}

std::string CompressionName(std::uint32_t compression) {
  switch (compression) {
    case 0:
      return "(none)";
    case 1:
      return "(8-bit run lengths)";
    case 2:
      return "(4-bit run lengths)";
    case 3:
      return "(bit masks)";
    case 4:
      return "(JPEG)";
    case 5:
      return "(PNG)";
    case 6:
      return "(bit masks with alpha)";
    default:
      return "(unknown)";
  }
}

FileResult Inspect(const std::string& file) {
  FileHeader fh;
  InfoHeader ih;
  std::int64_t got = 0;
  // The longest header (124 bytes) and the 16 bytes of masks a 40-byte header may be followed by.
  std::uint8_t bytes[kFileHeaderBytes + 124 + 16];
  // got receives how many bytes were read. A file shorter than the headers still comes back as
  // kLoaded, with got below the buffer size.
  const LoadResult read = ReadHeaderBytesOf(file.c_str(), bytes, sizeof bytes, fh, ih, &got);
  if (read.status != LoadStatus::kLoaded) {
    if (read.status == LoadStatus::kCannotOpen && read.error == EISDIR) {
      return FileError{file, "is a directory"};
    }
    return FileError{file,
                     std::string(Describe(read.status)) + " (" + std::strerror(read.error) + ")"};
  }
  // With no byte at all every field would show its default, "BM" among them: a header that
  // is not there.
  if (got == 0) return FileError{file, "is empty: there is no header to show"};
  std::printf("%s\n", Quoted(file).c_str());
  // Kinds with their own section mark each missing field themselves, so the note is left out for
  // them.
  if (got < kHeadersBytes && !HasOwnFieldNames(ih.biSize)) {
    std::printf(
        "  (the file has only %" PRId64 " bytes: fields past its end show their defaults)\n", got);
  }
  std::printf(" file header\n");
  Field("bfType", fh.bfType, Letters(fh.bfType));
  Field("bfSize", fh.bfSize);
  Field("bfReserved1", fh.bfReserved1);
  Field("bfReserved2", fh.bfReserved2);
  Field("bfOffBits", fh.bfOffBits);
  if (HasOwnFieldNames(ih.biSize)) {
    PrintHeaderKindFields(bytes, std::size_t(got));
    return std::nullopt;
  }
  std::printf(" information header\n");
  Field("biSize", ih.biSize);
  Field("biWidth", ih.biWidth);
  Field("biHeight", ih.biHeight, ih.biHeight < 0 ? "(top-down rows)" : "");
  Field("biPlanes", ih.biPlanes);
  Field("biBitCount", ih.biBitCount);
  Field("biCompression", ih.biCompression, CompressionName(ih.biCompression));
  Field("biSizeImage", ih.biSizeImage);
  Field("biXPelsPerMeter", ih.biXPelsPerMeter);
  Field("biYPelsPerMeter", ih.biYPelsPerMeter);
  Field("biClrUsed", ih.biClrUsed);
  Field("biClrImportant", ih.biClrImportant);
  // Adds the bit masks or the rest of a longer Windows header. A plain 40-byte header gets nothing
  // more.
  PrintHeaderKindFields(bytes, std::size_t(got));
  return std::nullopt;
}

}  // namespace

int RunInspect(const std::vector<std::string>& files) {
  if (files.empty()) {
    PrintUsageError("inspect needs at least one FILE");
    return kExitUsage;
  }
  int status = kExitOk;
  bool first = true;
  for (const std::string& file : files) {
    // A blank line goes between two reports, and none goes before the first.
    if (!first) std::printf("\n");
    first = false;
    if (FileResult failed = Inspect(file)) {
      std::fflush(stdout);  // keep the order of the two streams on a terminal
      PrintError(*failed);
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace korvel::cli
