#include "platform/print/PdfOutputFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/CodePages.h"
#include "platform/print/PdfFolderScan.h"

namespace {

// Leaves room for " (NNNNNN).pdf" within the usual 255-byte name limit.
constexpr std::size_t kMaxStemBytes = 200;
// A folder holding this many documents of one title is not going to free a name.
constexpr int kMaxCollisions = 1000000;

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string ErrorText(int error) { return std::strerror(error); }

void EnsureFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) == 0) return;
  const int error = errno;
  struct stat info {};
  if (error == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  throw EPrinter("Cannot create the PDF folder " + folder + ": " +
                 ErrorText(error == EEXIST ? ENOTDIR : error));
}

bool IsUnsafe(char16_t c) { return c == u'/' || c < 0x20 || c == 0x7F; }

// The blanks a title loses at either end: white space as Unicode has it, of the
// characters an ANSI page can hold.
bool IsBlank(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}


// Links `from` to `to` without ever replacing `to`; returns 0 or the errno.
int LinkNoReplace(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  // File systems without hard links still offer an exclusive rename.
  if (error != EPERM && error != ENOTSUP && error != ENOSYS) return error;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

constexpr std::size_t kWriteChunk = 1 << 16;

// An unnamed file can be given a name only through its /proc/self/fd link (linking
// from the bare descriptor needs a privilege), so without /proc none is made.
int OpenUnnamedFile(const std::string& folder) {
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

int LinkUnnamedFile(int fd, const std::string& to) {
  const std::string source = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, source.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

std::string DocumentPath(const std::string& folder, const std::string& stem, int number) {
  return folder + "/" + stem + (number == 1 ? ".pdf" : " (" + std::to_string(number) + ").pdf");
}

// The number the next document of `stem` in `folder` tries first: after the highest
// in the folder when this process first writes that title there, after the last one
// it took since. The folder is read again when the last document taken is gone (the
// folder was emptied, for instance), so numbering starts afresh in an empty folder.
// Whenever the folder is read, the temporary files that killed runs left go too.
int& NextNumber(const std::string& folder, const std::string& stem) {
  static std::map<std::string, int> next;
  int& number = next[folder + '/' + stem];
  struct stat status {};
  if (number <= 1 || lstat(DocumentPath(folder, stem, number - 1).c_str(), &status) != 0) {
    RemoveStaleTemporaryFiles(folder);
    number = HighestDocumentNumber(folder, stem) + 1;
  }
  return number;
}

}  // namespace

CheckedFileSink::CheckedFileSink(int fd) : fd_(fd) { buffer_.reserve(kWriteChunk); }

CheckedFileSink::~CheckedFileSink() { CloseDescriptor(); }

int CheckedFileSink::CloseDescriptor() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

bool CheckedFileSink::WriteOut(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : ENOSPC;
      break;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return error_ == 0;
}

void CheckedFileSink::Write(const char* data, std::size_t size) {
  if (error_ != 0) return;
  buffer_.append(data, size);
  if (buffer_.size() >= kWriteChunk) {
    WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
}

bool CheckedFileSink::FlushAll() {
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return error_ == 0;
}

std::string PdfOutputFolder() { return HomeFolder() + "/PDF"; }

std::string PdfFileStem(const std::string& title) {
  // The ANSI page gives every byte one character, so the characters decide and the
  // bytes are cut alike.
  std::string stem = title;
  const std::u16string characters = AnsiToUnicode(title);
  std::size_t begin = 0, end = std::min(characters.size(), stem.size());
  for (std::size_t i = 0; i < end; ++i)
    if (IsUnsafe(characters[i])) stem[i] = '_';
  const auto blank = [&](std::size_t i) { return IsBlank(characters[i]); };
  while (begin < end && blank(begin)) ++begin;  // blanks, then leading dots, then blanks
  while (begin < end && stem[begin] == '.') ++begin;
  while (begin < end && blank(begin)) ++begin;
  while (end > begin && blank(end - 1)) --end;
  stem = stem.substr(begin, end - begin);
  std::string utf8 = AnsiToUtf8(stem);
  while (utf8.size() > kMaxStemBytes) {
    stem.pop_back();
    utf8 = AnsiToUtf8(stem);
  }
  return stem.empty() ? "Untitled" : utf8;
}

PdfOutputFile::PdfOutputFile(const std::string& folder, const std::string& stem) : folder_(folder), stem_(stem) {
  EnsureFolder(folder_);
  if (const int fd = OpenUnnamedFile(folder_); fd >= 0) {
    unnamed_ = true;
    file_ = std::make_unique<CheckedFileSink>(fd);
    return;
  }
  const std::string pattern = folder_ + "/.kestrin-XXXXXX.part";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemps(name.data(), 5, O_CLOEXEC);
  if (fd < 0) throw EPrinter("Cannot create a file in " + folder_ + ": " + ErrorText(errno));
  temp_path_ = name.data();
  file_ = std::make_unique<CheckedFileSink>(fd);
}

PdfOutputFile::~PdfOutputFile() { Discard(); }

void PdfOutputFile::Discard() {
  if (finished_) return;
  file_->CloseDescriptor();
  if (!unnamed_) unlink(temp_path_.c_str());
  finished_ = true;
}

void PdfOutputFile::Fail(const std::string& what, const std::string& reason) {
  Discard();
  throw EPrinter(what + ": " + reason);
}

void PdfOutputFile::FailWriting(int error) { Fail("Cannot write the PDF file in " + folder_, ErrorText(error)); }

void PdfOutputFile::CheckWritten() {
  if (file_->Error() != 0) FailWriting(file_->Error());
}

std::string PdfOutputFile::Commit() {
  file_->FlushAll();
  CheckWritten();
  if (fsync(file_->Descriptor()) != 0) FailWriting(errno);
  // An unnamed file is linked through its descriptor, so it is closed afterwards.
  if (!unnamed_)
    if (const int error = file_->CloseDescriptor()) FailWriting(error);
  Publish();
  if (const int error = file_->CloseDescriptor()) {
    unlink(final_path_.c_str());
    FailWriting(error);
  }
  finished_ = true;
  return final_path_;
}

int PdfOutputFile::LinkUnder(const std::string& path) {
  if (unnamed_) return LinkUnnamedFile(file_->Descriptor(), path);
  const int error = LinkNoReplace(temp_path_, path);
  if (error == 0) unlink(temp_path_.c_str());  // after a rename it is gone already
  return error;
}

void PdfOutputFile::Publish() {
  int& next = NextNumber(folder_, stem_);
  for (int n = next; n <= kMaxCollisions; ++n) {
    const std::string candidate = DocumentPath(folder_, stem_, n);
    const int error = LinkUnder(candidate);
    if (error == EEXIST) continue;
    if (error != 0) Fail("Cannot name the PDF file " + candidate, ErrorText(error));
    next = n + 1;
    final_path_ = candidate;
    return;
  }
  Fail("No free file name for " + stem_ + ".pdf in " + folder_, ErrorText(EEXIST));
}
