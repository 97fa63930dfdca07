// Reading the names of a --list or --list0 file, one at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/batch_options.hpp"
#include "cli/list_encoding.hpp"
#include "cli/report.hpp"

namespace korvel::cli {

// Reads a list one name at a time, so that memory stays that of one name however long the
// list, and the names reach the workers while the list is still being written.
class ListReader {
 public:
  explicit ListReader(ListSource source) : source_(std::move(source)) {}
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;
  ~ListReader();

  FileResult Open();

  // Answers false at the end of the list, and also on a fault, which `fault` then describes.
  // Lines: blank ones are skipped and a CR before the newline is dropped. NUL-separated: every
  // name counts, since an empty one means the list is not what it claims to be. A name longer
  // than a path can be stops the reading as soon as it passes the limit.
  bool Next(std::string& name, FileResult& fault);

 private:
  ListSource source_;
  std::FILE* file_ = nullptr;
  std::optional<ListDecoder> decoder_;
  std::size_t entries_ = 0;
};

}  // namespace korvel::cli
