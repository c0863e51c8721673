/*
 * Implements both compressors. Deflate packs a whole buffer with a libdeflate compressor cached
 * per thread and level. DeflateStream drives a zlib stream through a fixed 64 KiB buffer and
 * passes each filled stretch to the Output callback as it is produced. Writes come before the
 * single Finish, and the destructor releases the zlib state whether or not Finish ran.
 */
#include "platform/pdf/Deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

#include "platform/Exceptions.h"

// Defined here so zlib's types stay out of the header. buffer receives deflate output before each
// hand-over.
struct DeflateStream::State {
  z_stream z{};
  char buffer[64 * 1024];
};

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// A compressor per level and thread, made on first use and kept: making one costs
// more than packing a page's drawing.
libdeflate_compressor& Compressor(int level) {
  constexpr int kLevels = 13;
  // Indexed by level, so slot 0 stays empty. thread_local needs no locking, and each thread frees
  // its own compressors when it ends.
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressors[kLevels];
  // Out-of-range levels are clamped: 0 becomes 1, 20 becomes 12.
  level = std::clamp(level, 1, kLevels - 1);
  auto& compressor = compressors[level];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  if (!compressor) throw EOutOfMemory("Cannot start compressing a PDF stream");
  return *compressor;
}

}  // namespace

std::string Deflate(std::string_view data, int level) {
  libdeflate_compressor& compressor = Compressor(level);
  // Sized to libdeflate's bound for this input, then shrunk to the bytes actually written.
  std::string out(libdeflate_zlib_compress_bound(&compressor, data.size()), '\0');
  out.resize(libdeflate_zlib_compress(&compressor, data.data(), data.size(), out.data(), out.size()));
  return out;
}

DeflateStream::DeflateStream(int level, Output output) : state_(new State), output_(std::move(output)) {
  if (deflateInit(&state_->z, level) != Z_OK) {
    // A throwing constructor runs no destructor, so the state is freed here.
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
  // A full buffer may mean deflate holds more output, so the loop empties it and calls again. On
  // Z_FINISH it keeps going until Z_STREAM_END. The callback always gets the same buffer, valid
  // only during the call.
  do {
    z.next_out = reinterpret_cast<Bytef*>(state_->buffer);
    z.avail_out = sizeof state_->buffer;
    result = deflate(&z, flush);
    const std::size_t produced = sizeof state_->buffer - z.avail_out;
    if (produced > 0) output_(state_->buffer, produced);
  } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}
