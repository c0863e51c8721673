// The part of the file stream that is the same on every system: the position is the
// stream's own, and every read names it to the system.
#include "platform/FileStream.h"

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == soCurrent) base = position_;
  if (origin == soEnd) base = Size();
  position_ = base + offset;
  return position_;
}
