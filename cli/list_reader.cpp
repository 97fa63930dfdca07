/*
 * Reads a list file, or stdin for "-", through a ListDecoder, and returns the bytes up to each
 * newline or NUL as one name. Open must succeed before Next, since Next uses the decoder that Open
 * creates. entries_ counts every line or name seen, including skipped blank lines, so messages
 * name the right one.
 */
#include "cli/list_reader.hpp"

#include <cerrno>
#include <cstring>

#include "cli/system.hpp"

namespace korvel::cli {

ListReader::~ListReader() {
  // stdin was not opened here, so it is left open.
  if (file_ != nullptr && file_ != stdin) std::fclose(file_);
}

FileResult ListReader::Open() {
  // Cleared so that an fopen failure that sets no errno gives no reason instead of a stale one.
  errno = 0;
  file_ = source_.path == "-" ? stdin : std::fopen(source_.path.c_str(), "rb");
  if (file_ != nullptr) {
    decoder_.emplace(file_);
    return std::nullopt;
  }
  const int error = errno;
  return FileError{source_.path, std::string("cannot open the list file") +
                                     (error != 0 ? " (" + std::string(std::strerror(error)) + ")"
                                                 : std::string())};
}

bool ListReader::Next(std::string& name, FileResult& fault) {
  const char separator = source_.nulSeparated ? '\0' : '\n';
  const char* const entry = source_.nulSeparated ? "name " : "line ";
  name.clear();
  for (;;) {
    const int c = decoder_->Get();
    // Checked in order: an encoding fault, then a read error, and only then a real end.
    if (c == EOF) {
      if (!decoder_->Problem().empty()) {
        fault = FileError{source_.path, decoder_->Problem()};
        return false;
      }
      if (std::ferror(file_)) {
        fault = FileError{source_.path,
                          std::string("cannot read the list file (") + std::strerror(errno) + ")"};
        return false;
      }
      // A list ending with its separator stops here, while a last name without one is still
      // returned.
      if (name.empty()) return false;  // a last name needs no separator
    }
    if (c == EOF || c == separator) {
      ++entries_;
      if (!source_.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
      // Here the name may hold kMaxPathBytes + 1 bytes, because that last byte was not a CR.
      if (name.size() > kMaxPathBytes) break;
      if (!name.empty()) return true;
      if (source_.nulSeparated) {
        fault = FileError{source_.path, entry + std::to_string(entries_) + " is empty"};
        return false;
      }
      // A blank line is skipped, but it still counts toward entries_ so later line numbers stay
      // right.
      continue;
    }
    if (c == '\0') {
      // entries_ + 1 is the line now being read, since it has not been counted yet.
      fault = FileError{source_.path, "line " + std::to_string(entries_ + 1) +
                                          " holds a NUL byte (for NUL-separated names, as "
                                          "find -print0 writes them, use --list0)"};
      return false;
    }
    // One byte past the limit is room for a CR; a byte after that proves the name too long,
    // and the rest of the line is never read (it may never end).
    if (name.size() > kMaxPathBytes) {
      // Counted here so the message names the entry being read.
      ++entries_;
      break;
    }
    name += static_cast<char>(c);
  }
  fault =
      FileError{source_.path, entry + std::to_string(entries_) + " is longer than a path can be (" +
                                  std::to_string(kMaxPathBytes) + " bytes)"};
  return false;
}

}  // namespace korvel::cli
