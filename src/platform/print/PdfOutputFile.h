// The file behind one document of the built-in "Print to PDF" printer.
//
// The document is written to an unnamed file in the output folder (O_TMPFILE) and is
// linked under its final name only when it is complete, so a reader never sees half a
// PDF and a document that fails, or a process that is killed, leaves nothing behind.
// Where the file system has no unnamed files, a hidden ".kestrin-XXXXXX.part" stands
// in; such files left by killed runs are removed whenever the folder is read for a
// document's number (below): only this user's, and only while no process holds them
// open.
//
// Final names never overwrite: "Title.pdf", then "Title (2).pdf", "Title (3).pdf", ...
// A document takes the number after the highest one in use (the folder is read for
// the first document of a title in a process, and again when the last one taken has
// gone; other documents go on from the last number taken), so the numbers follow the
// order of printing; gaps below the highest are not filled. Two processes
// never take the same name: a taken name just moves the document to the next number.
#pragma once

#include <memory>
#include <string>

#include "platform/pdf/PdfObjects.h"

// $HOME/PDF (the user's home from the password database when HOME is unset).
std::string PdfOutputFolder();

// The file name stem (UTF-8) for a document title in the ANSI code page: path
// separators, NUL and control characters become '_', leading dots and surrounding
// blanks go, the result is cut to a length every file system takes; an empty result
// is "Untitled".
std::string PdfFileStem(const std::string& title);

// A write-only sink over a file descriptor that remembers its first failure for good
// (the PDF writer never asks, so a full disk would otherwise pass as success).
class CheckedFileSink final : public PdfSink {
 public:
  explicit CheckedFileSink(int fd);
  ~CheckedFileSink() override;
  CheckedFileSink(const CheckedFileSink&) = delete;
  CheckedFileSink& operator=(const CheckedFileSink&) = delete;

  void Write(const char* data, std::size_t size) override;

  // Writes out what is buffered; false when any write so far has failed.
  bool FlushAll();
  // errno of the first failed write, 0 while all went well.
  int Error() const { return error_; }
  int Descriptor() const { return fd_; }
  // Closes the descriptor (once); returns the errno of a failed close, else 0.
  int CloseDescriptor();

 private:
  bool WriteOut(const char* data, std::size_t size);

  int fd_;
  int error_ = 0;
  std::string buffer_;
};

class PdfOutputFile {
 public:
  // Creates the folder when it is missing (owner-only) and the temporary file in it.
  // Throws EPrinter when either cannot be had.
  PdfOutputFile(const std::string& folder, const std::string& stem);
  // Removes the temporary file unless Commit() succeeded.
  ~PdfOutputFile();
  PdfOutputFile(const PdfOutputFile&) = delete;
  PdfOutputFile& operator=(const PdfOutputFile&) = delete;

  // Where the document's bytes go.
  PdfSink& Sink() { return *file_; }

  // Throws EPrinter when a write has failed so far.
  void CheckWritten();

  // Makes the written bytes durable and gives the file its final name; returns the
  // final path. Throws EPrinter (and removes the temporary file) on failure.
  std::string Commit();

  // The hidden temporary file's path; empty while the document is an unnamed file.
  const std::string& TemporaryPath() const { return temp_path_; }

 private:
  void Discard();
  [[noreturn]] void Fail(const std::string& what, const std::string& reason);
  [[noreturn]] void FailWriting(int error);
  void Publish();
  int LinkUnder(const std::string& name);

  std::string folder_;
  std::string stem_;  // UTF-8
  std::string temp_path_;
  std::string final_path_;
  std::unique_ptr<CheckedFileSink> file_;
  bool unnamed_ = false;  // an O_TMPFILE file, linked into the folder by Publish()
  bool finished_ = false;  // committed, or the temporary file removed
};
