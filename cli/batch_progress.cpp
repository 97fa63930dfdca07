/*
 * Keeps a batch's counts and writes its messages. Each public method takes the one mutex, so lines
 * from several workers never interleave. Clear and Draw expect that mutex to be held: a message
 * first erases the counter line, then prints, then redraws the counter.
 */
#include "cli/batch_progress.hpp"

namespace korvel::cli {

void Progress::Add() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++total_;
}

void Progress::Note(const FileError& error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Clear();
  std::fprintf(out_, "%s\n", FormatError(error).c_str());
  Draw();
}

void Progress::Fail(const FileError& error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++failed_;
  Clear();
  std::fprintf(out_, "%s\n", FormatError(error).c_str());
  ++done_;
  // done_ is raised before the redraw, so the new counter already includes this failed file.
  Draw();
}

void Progress::Succeed() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  Draw();
}

void Progress::Finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  Clear();
  // Nothing is printed when every file succeeded.
  if (failed_ > 0) std::fprintf(out_, "pallisk: %zu of %zu files failed\n", failed_, total_);
}

std::size_t Progress::Total() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

std::size_t Progress::Failed() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void Progress::Clear() {
  // A carriage return followed by the erase-to-end-of-line escape blanks the counter line on a
  // terminal.
  if (show_) std::fputs("\r\033[K", out_);
}

void Progress::Draw() {
  if (!show_) return;
  std::fprintf(out_, "\rpallisk: %zu/%zu files", done_, total_);
  if (failed_ > 0) std::fprintf(out_, ", %zu failed", failed_);
  std::fflush(out_);
}

}  // namespace korvel::cli
