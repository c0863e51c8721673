#include "platform/pdf/Deflate.h"

#include <zlib.h>

#include <algorithm>

#include "platform/Exceptions.h"

struct DeflateStream::State {
  z_stream z{};
  char buffer[64 * 1024];
};

std::string Deflate(std::string_view data, int level) {
  std::string out;
  DeflateStream stream(level, [&out](const char* bytes, std::size_t size) { out.append(bytes, size); });
  stream.Write(data.data(), data.size());
  stream.Finish();
  return out;
}

DeflateStream::DeflateStream(int level, Output output) : state_(new State), output_(std::move(output)) {
  if (deflateInit(&state_->z, level) != Z_OK) {
    delete state_;
    throw EOutOfMemory("Cannot start compressing a PDF stream");
  }
}

DeflateStream::~DeflateStream() {
  deflateEnd(&state_->z);
  delete state_;
}

void DeflateStream::Write(const void* data, std::size_t size) {
  z_stream& z = state_->z;
  const auto* bytes = static_cast<const Bytef*>(data);
  // avail_in is 32 bits wide: hand over big pieces a gigabyte at a time.
  while (size > 0) {
    const std::size_t piece = std::min<std::size_t>(size, 1u << 30);
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(piece);
    Run(Z_NO_FLUSH);
    bytes += piece;
    size -= piece;
  }
}

void DeflateStream::Finish() { Run(Z_FINISH); }

void DeflateStream::Run(int flush) {
  z_stream& z = state_->z;
  int result;
  do {
    z.next_out = reinterpret_cast<Bytef*>(state_->buffer);
    z.avail_out = sizeof state_->buffer;
    result = deflate(&z, flush);
    const std::size_t produced = sizeof state_->buffer - z.avail_out;
    if (produced > 0) output_(state_->buffer, produced);
  } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}
