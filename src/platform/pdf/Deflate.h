// Compression for PDF streams (/FlateDecode): whole pieces through libdeflate, which
// packs the same format several times faster than zlib and a little smaller; pieces
// too large to hold whole (page images) through zlib, which can be fed bit by bit.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Compresses data whole; levels 1 (fastest) to 12.
std::string Deflate(std::string_view data, int level);

// Compresses data handed over piece by piece (zlib, levels 1 to 9), passing the compressed bytes on as they
// come: a large image never has to be held twice.
class DeflateStream {
 public:
  using Output = std::function<void(const char* data, std::size_t size)>;
  DeflateStream(int level, Output output);
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  void Write(const void* data, std::size_t size);
  // Ends the compressed data; nothing may be written after.
  void Finish();

 private:
  void Run(int flush);

  struct State;
  State* state_;
  Output output_;
};
