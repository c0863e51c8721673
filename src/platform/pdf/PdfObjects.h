// The object layer of a PDF file: numbered objects written one after the other
// through a buffer into a sink, their offsets kept for the cross-reference table that
// ends the file (SpilledNumbers: a long report's offsets wait on disk, not in memory).
//
// Order of calls: objects are reserved (numbered) whenever convenient and written
// once each, in any order; Finish() writes the table and the trailer and passes
// everything buffered on to the sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pdf/SpilledNumbers.h"

// Receives the document's bytes in order. Tests replace this.
class PdfSink {
 public:
  virtual ~PdfSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
};

class PdfObjects {
 public:
  // Writes the file header.
  explicit PdfObjects(PdfSink& sink);

  // A new object number; numbers 1 to `fixed` are handed out at once, so that the
  // catalog and its kin have numbers known beforehand.
  int Reserve();
  void ReserveUpTo(int fixed);

  // A whole object with its dictionary (or other value) `body`.
  void Object(int id, std::string_view body);
  // An object whose body is written in pieces, so that a long one (the page tree of a
  // long report) is never held whole: BeginObject, Emit as often as needed, EndObject.
  void BeginObject(int id);
  void EndObject();
  // A stream object compressed at zlib `level`; `entries` adds to its dictionary.
  void Stream(int id, std::string_view data, int level, std::string_view entries = {});
  // A stream object of data already packed; `entries` names its filter.
  void PackedStream(int id, std::string_view packed, std::string_view entries);

  // A stream written in pieces: the dictionary gets /Length as an indirect object,
  // written after the data, so the data need never be held whole.
  void BeginStream(int id, std::string_view entries);
  void Emit(std::string_view bytes);
  void EndStream();

  // The cross-reference table and the trailer, pointing at `root` and `info`.
  void Finish(int root, int info);

 private:
  void Flush();

  PdfSink& sink_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  SpilledNumbers offsets_;  // by object number; 0 heads the free list
  int stream_length_id_ = 0;
  std::uint64_t stream_start_ = 0;
};
