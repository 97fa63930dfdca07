// What batch planning remembers of every listed name, small enough for lists of millions: the
// names go to a temporary file, and memory holds one 8-byte slot per name in each index.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/system.hpp"

namespace korvel::cli {

// A source as planning knows it, kept in a temporary file.
struct SpilledName {
  std::uint64_t keyHash = 0;  // of its target's name, as the output folder compares names
  std::optional<FileIdentity> sourceId;
  std::optional<FileIdentity> targetId;  // when the target exists
  std::string name;
};

// Which hash of a record an index looks it up by.
enum class IndexedBy { kKey, kSourceIdentity, kTargetIdentity };

class NameSpill {
 public:
  NameSpill();
  ~NameSpill();
  NameSpill(const NameSpill&) = delete;
  NameSpill& operator=(const NameSpill&) = delete;

  // Where the record went: the offset that At takes. Throws std::runtime_error when it cannot
  // be written. Without a temporary file (none can be created) the records stay in memory.
  std::uint64_t Append(const SpilledName& record);
  // withName false: all but the name, read without it.
  SpilledName At(std::uint64_t offset, bool withName = true) const;

 private:
  std::FILE* file_;
  // The records from offset `written_` on, not yet in the file: appended in blocks, so that a
  // name costs no system call of its own. Without a file every record stays here.
  std::string pending_;
  std::uint64_t written_ = 0;
};

// A set of records of a NameSpill by one of their hashes: open addressing over 8-byte slots
// that hold a record's offset (40 bits, a terabyte of names) and 24 bits of its hash, at most
// 85% full and grown by half, so that a million names take 9 to 14 MB.
class SpillIndex {
 public:
  SpillIndex(const NameSpill& spill, IndexedBy by) : spill_(spill), by_(by) {}

  // The first record with this hash that `same` accepts.
  std::optional<std::uint64_t> Find(std::uint64_t hash,
                                    const std::function<bool(std::uint64_t)>& same) const;
  void Insert(std::uint64_t hash, std::uint64_t offset);

 private:
  std::uint64_t HashOf(std::uint64_t offset) const;
  std::size_t Home(std::uint64_t hash) const;

  const NameSpill& spill_;
  const IndexedBy by_;
  std::vector<std::uint64_t> slots_;  // 0: empty
  std::size_t count_ = 0;
};

std::uint64_t HashOfText(const std::string& text);
std::uint64_t HashOfIdentity(const std::optional<FileIdentity>& identity);

}  // namespace korvel::cli
