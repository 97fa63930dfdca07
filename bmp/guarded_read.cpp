/*
 * Reads through a ByteSource attached to the caller's open FILE, so its guarded read applies to
 * plain streams.
 */
#include "korvel/bmp/guarded_read.hpp"

#include "bmp/stream/byte_source.hpp"

namespace korvel {

bool GuardedRead(void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
  bmp_detail::ByteSource source;
  source.AttachFile(file);
  return source.GuardedRead(buffer, size, count);
}

}  // namespace korvel
