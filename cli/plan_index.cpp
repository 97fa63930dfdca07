/*
 * NameSpill keeps records (key hash, optional source and target identities, name) in an in-memory
 * block that is written to a temporary file each time it reaches 64 KiB. Each record is addressed
 * by its byte offset. SpillIndex is an open-addressed table of 64-bit slots, each packing a 24-bit
 * tag from the hash's top bits with offset + 1 in the low 40 bits. A lookup matches tags and then
 * calls the caller's predicate on the offset. Growing the table reads each record back through
 * HashOf, by key hash or by source or target identity as by_ says.
 */
#include "cli/plan_index.hpp"

#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace korvel::cli {
namespace {

// Offsets take the low 40 bits of a slot and the tag takes the upper 24, so the spill must stay
// below 2^40 bytes.
constexpr std::uint64_t kOffsetBits = 40;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;

// The last step of splitmix64: spreads every input bit over the whole word.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// Appends the value as 8 bytes, low byte first, and Get reads them back the same way.
void Put(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint64_t Get(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// keyHash; source device, inode; target device, inode; which identities there are; the name's
// length: 50 bytes, then the name.
constexpr std::size_t kHeaderBytes = 8 * 5 + 1 + 8;

// Records wait in memory until there are this many bytes of them.
constexpr std::size_t kBlockBytes = 64 * 1024;

// The whole of `size` bytes at `offset` of a file, by position: reads and writes interleave
// (a lookup between two appends) without a stream buffer to refill for each.
bool WriteAt(int fd, const char* bytes, std::size_t size, std::uint64_t offset) {
#ifdef _WIN32
  if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  return _write(fd, bytes, static_cast<unsigned>(size)) == static_cast<int>(size);
#else
  return pwrite(fd, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
#endif
}

bool ReadAt(int fd, void* bytes, std::size_t size, std::uint64_t offset) {
#ifdef _WIN32
  if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  return _read(fd, bytes, static_cast<unsigned>(size)) == static_cast<int>(size);
#else
  return pread(fd, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
#endif
}

}  // namespace

std::uint64_t HashOfText(const std::string& text) {
  std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
  // Mix spreads every text byte into the low 32 bits that Home uses.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return Mix(hash);
}

std::uint64_t HashOfIdentity(const std::optional<FileIdentity>& identity) {
  // An absent identity hashes to 0.
  if (!identity) return 0;
  return Mix(identity->device * 0x9E3779B97F4A7C15u ^ Mix(identity->inode));
}

// When tmpfile fails, file_ stays null and Append never flushes, so every record stays in
// pending_.
NameSpill::NameSpill() : file_(std::tmpfile()) {}

NameSpill::~NameSpill() {
  if (file_ != nullptr) std::fclose(file_);
}

std::uint64_t NameSpill::Append(const SpilledName& record) {
  std::string bytes;
  Put(bytes, record.keyHash);
  for (const std::optional<FileIdentity>& id : {record.sourceId, record.targetId}) {
    Put(bytes, id ? id->device : 0);
    Put(bytes, id ? id->inode : 0);
  }
  // The flag bits tell a real device and inode of 0 from an absent identity, whose fields are also
  // written as 0.
  bytes += static_cast<char>((record.sourceId ? 1 : 0) | (record.targetId ? 2 : 0));
  Put(bytes, record.name.size());
  bytes += record.name;
  // The record's offset in the spill is the same whether its bytes are already written or still
  // pending.
  const std::uint64_t offset = written_ + pending_.size();
  // Keeps offset + 1 inside the 40 bits a slot has for it.
  if (offset + bytes.size() > kOffsetMask)
    throw std::runtime_error("the list's names pass a terabyte");
  pending_ += bytes;
  // The whole block goes out at written_, so the file holds bytes [0, written_) and pending_ holds
  // the rest. A record is never split between the two.
  if (file_ != nullptr && pending_.size() >= kBlockBytes) {
    if (!WriteAt(fileno(file_), pending_.data(), pending_.size(), written_)) {
      throw std::runtime_error("cannot keep the list's names in a temporary file");
    }
    written_ += pending_.size();
    pending_.clear();
  }
  return offset;
}

SpilledName NameSpill::At(std::uint64_t offset, bool withName) const {
  const auto read = [this](void* to, std::size_t size, std::uint64_t at) {
    // A read that lies wholly in pending_ is served from memory, and any other read comes from the
    // file.
    if (at >= written_ && at - written_ + size <= pending_.size()) {
      std::memcpy(to, pending_.data() + (at - written_), size);
    } else if (file_ == nullptr || !ReadAt(fileno(file_), to, size, at)) {
      throw std::runtime_error("cannot read the list's names back from a temporary file");
    }
  };
  unsigned char header[kHeaderBytes];
  read(header, sizeof header, offset);
  SpilledName record;
  record.keyHash = Get(header);
  // Header layout: key hash at 0, source device and inode at 8 and 16, target at 24 and 32, flags
  // at 40, name length at 41.
  if (header[40] & 1) record.sourceId = FileIdentity{Get(header + 8), Get(header + 16)};
  if (header[40] & 2) record.targetId = FileIdentity{Get(header + 24), Get(header + 32)};
  // Without the name only the 49-byte header is read, which is enough for HashOf.
  if (!withName) return record;
  record.name.resize(static_cast<std::size_t>(Get(header + 41)));
  if (!record.name.empty()) read(record.name.data(), record.name.size(), offset + kHeaderBytes);
  return record;
}

std::uint64_t SpillIndex::HashOf(std::uint64_t offset) const {
  const SpilledName record = spill_.At(offset, false);
  switch (by_) {
    case IndexedBy::kSourceIdentity:
      return HashOfIdentity(record.sourceId);
    case IndexedBy::kTargetIdentity:
      return HashOfIdentity(record.targetId);
    case IndexedBy::kKey:
      break;
  }
  return record.keyHash;
}

std::size_t SpillIndex::Home(std::uint64_t hash) const {
  // Multiply-shift maps the hash onto any table size, not only powers of two.
  return static_cast<std::size_t>(((hash & 0xFFFFFFFFu) * slots_.size()) >> 32);
}

std::optional<std::uint64_t> SpillIndex::Find(
    std::uint64_t hash, const std::function<bool(std::uint64_t)>& same) const {
  if (slots_.empty()) return std::nullopt;
  // The tag is a cheap filter before same(), which may read the spill.
  const std::uint64_t tag = hash >> kOffsetBits;
  for (std::size_t i = Home(hash);; i = i + 1 == slots_.size() ? 0 : i + 1) {
    const std::uint64_t slot = slots_[i];
    // Nothing is ever removed, so an empty slot ends every probe chain. The table is never full,
    // so the loop always reaches one.
    if (slot == 0) return std::nullopt;
    const std::uint64_t offset = (slot & kOffsetMask) - 1;
    if (slot >> kOffsetBits == tag && same(offset)) return offset;
  }
}

void SpillIndex::Insert(std::uint64_t hash, std::uint64_t offset) {
  // Grows past 85% full: an empty table becomes 1024 slots, and each later growth is 1.5 times the
  // size. With 1024 slots, the insert that would make 871 entries grows the table, since 871 * 20
  // = 17420 > 17408.
  if ((count_ + 1) * 20 > slots_.size() * 17) {
    std::vector<std::uint64_t> old(slots_.size() < 1024 ? 1024 : slots_.size() * 3 / 2, 0);
    old.swap(slots_);
    count_ = 0;
    for (const std::uint64_t slot : old) {
      if (slot != 0) {
        const std::uint64_t kept = (slot & kOffsetMask) - 1;
        // Slots keep only 24 bits of the hash, so each one is recomputed from the spill. This
        // relies on every inserted hash matching what HashOf gives for its record under by_.
        Insert(HashOf(kept), kept);
      }
    }
  }
  std::size_t i = Home(hash);
  while (slots_[i] != 0) i = i + 1 == slots_.size() ? 0 : i + 1;
  // Plus one, so that the record at offset 0 with a tag of 0 is no empty slot.
  slots_[i] = (hash >> kOffsetBits) << kOffsetBits | (offset + 1);
  // count_ counts the reinsertions too, because it was reset before them.
  ++count_;
}

}  // namespace korvel::cli
