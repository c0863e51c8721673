#include "jobs/TextLines.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/FileStream.h"

namespace {

// Texts from this size on take huge pages: a report of many megabytes would otherwise
// take a page fault for every 4 KiB it is read into.
constexpr std::size_t kHugeTextBytes = std::size_t{4} << 20;

// The end of the line that starts at `from`: the first CR or LF, or the end.
const char* LineEnd(const char* from, const char* end) {
  const auto* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
  const char* limit = lf ? lf : end;
  const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(limit - from)));
  return cr ? cr : limit;
}

}  // namespace

TextLines::Text TextLines::NewText(std::size_t bytes) {
  bytes = std::max<std::size_t>(bytes, 1);
  Text text = NewLargeBlock<char>(bytes, kHugeTextBytes);
  if (!text) throw std::bad_alloc();
  return text;
}

TextLines::TextLines(Text text, std::size_t size) : text_(std::move(text)) {
  const char* const begin = text_.get();
  const char* end = begin + size;
  if (const void* nul = std::memchr(begin, '\0', size)) end = static_cast<const char*>(nul);
  // At most one line per line-end byte, and one after the last: the list is allocated
  // once (CR LF files reserve twice what they use, which is never touched).
  lines_.reserve(static_cast<std::size_t>(std::count(begin, end, '\n') + std::count(begin, end, '\r')) + 1);
  for (const char* from = begin; from < end;) {
    const char* stop = LineEnd(from, end);
    lines_.push_back(Line{static_cast<std::size_t>(from - begin), static_cast<std::size_t>(stop - from)});
    if (stop == end) break;
    from = stop + (*stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1);
  }
}

TextLines TextLines::Split(std::string_view text) {
  Text copy = NewText(text.size());
  std::memcpy(copy.get(), text.data(), text.size());
  return TextLines(std::move(copy), text.size());
}

TextLines TextLines::Load(const std::string& path) {
  TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
  // Read into a block of the file's size; a file that turns out longer than it said
  // moves to a block twice the size, as often as needed.
  std::size_t capacity = static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)) + 1;
  Text text = NewText(capacity);
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      Text larger = NewText(capacity * 2);
      std::memcpy(larger.get(), text.get(), size);
      text = std::move(larger);
      capacity *= 2;
    }
    const std::int64_t got = stream.Read(text.get() + size, static_cast<std::int64_t>(capacity - size));
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  return TextLines(std::move(text), size);
}
