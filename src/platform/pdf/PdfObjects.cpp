/*
 * Writes numbered PDF objects in sequence, keeping each one's file offset for the cross-reference
 * table that Finish() appends. Every byte passes through Emit(), which counts it and buffers it
 * before it reaches the sink. BeginStream() and EndStream() bracket a stream whose length is only
 * known once its data is out, so the length is written afterwards as its own object.
 */
#include "platform/pdf/PdfObjects.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/pdf/Deflate.h"

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

}  // namespace

PdfObjects::PdfObjects(PdfSink& sink) : sink_(sink) {
  // Holds the slot of object 0, so the first Reserve() returns 1.
  offsets_.Add(0);
  // The second line's high bytes tell transfer programs that the file is binary.
  Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PdfObjects::Reserve() {
  // The offset stays 0 until BeginObject() records where the object starts.
  offsets_.Add(0);
  return static_cast<int>(offsets_.Size()) - 1;
}

void PdfObjects::ReserveUpTo(int fixed) {
  while (static_cast<int>(offsets_.Size()) <= fixed) Reserve();
}

void PdfObjects::Emit(std::string_view bytes) {
  // Counts buffered bytes too, so written_ is always the offset in the file of the next byte.
  written_ += bytes.size();
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) Flush();
}

void PdfObjects::Flush() {
  if (!buffer_.empty()) sink_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void PdfObjects::BeginObject(int id) {
  // The offset points at the object's number, the start that cross-reference entries require.
  offsets_.Set(static_cast<std::size_t>(id), written_);
  Emit(std::to_string(id));
  Emit(" 0 obj\n");
}

void PdfObjects::EndObject() { Emit("\nendobj\n"); }

void PdfObjects::Object(int id, std::string_view body) {
  BeginObject(id);
  Emit(body);
  EndObject();
}

void PdfObjects::Stream(int id, std::string_view data, int level, std::string_view entries) {
  PackedStream(id, Deflate(data, level), " /Filter /FlateDecode" + std::string(entries));
}

void PdfObjects::PackedStream(int id, std::string_view packed, std::string_view entries) {
  BeginObject(id);
  Emit("<< /Length " + std::to_string(packed.size()) + ' ');
  Emit(entries);
  Emit(" >>\nstream\n");
  Emit(packed);
  Emit("\nendstream\nendobj\n");
}

void PdfObjects::BeginStream(int id, std::string_view entries) {
  // Only one stream is open at a time, since one length object and one start offset are kept.
  stream_length_id_ = Reserve();
  BeginObject(id);
  Emit("<< /Length " + std::to_string(stream_length_id_) + " 0 R ");
  Emit(entries);
  Emit(" >>\nstream\n");
  stream_start_ = written_;
}

void PdfObjects::EndStream() {
  // Counts only the data between "stream\n" and the "\nendstream" that follows it.
  const std::uint64_t length = written_ - stream_start_;
  Emit("\nendstream\nendobj\n");
  Object(stream_length_id_, std::to_string(length));
}

void PdfObjects::Finish(int root, int info) {
  const std::uint64_t start = written_;
  Emit("xref\n0 " + std::to_string(offsets_.Size()) + "\n0000000000 65535 f \n");
  char entry[32];
  bool free_list_head = true;  // object 0's entry is the line above
  offsets_.ForEach([&](std::uint64_t offset) {
    // Skips object 0, whose free entry was emitted with the header above.
    if (std::exchange(free_list_head, false)) return;
    // Every entry is exactly 20 bytes, its end of line included.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    Emit(entry);
  });
  Emit("trailer\n<< /Size " + std::to_string(offsets_.Size()) + " /Root " + std::to_string(root) + " 0 R /Info " +
       std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
  Flush();
}
