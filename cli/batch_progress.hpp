// Batch mode's messages: one writer of stderr at a time, and a one-line progress counter on a
// terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>

#include "cli/report.hpp"

namespace korvel::cli {

class Progress {
 public:
  // `show`: draw the counter (stderr is a terminal). `out`: where messages go.
  explicit Progress(bool show, std::FILE* out = stderr) : show_(show), out_(out) {}

  // One more file to do.
  void Add();
  // A problem that is not one file's.
  void Note(const FileError& error);
  void Fail(const FileError& error);
  void Succeed();
  // Clears the counter, and sums up the failures when there were any.
  void Finish();
  std::size_t Total();
  std::size_t Failed();

 private:
  void Clear();
  void Draw();

  std::mutex mutex_;
  const bool show_;
  std::FILE* const out_;
  std::size_t total_ = 0;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
};

}  // namespace korvel::cli
