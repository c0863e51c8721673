// What the "Print to PDF" output folder already holds, each question answered in one
// pass over the folder.
#pragma once

#include <string>

// The highest number a document named after `stem` carries in `folder`: 1 for
// "stem.pdf", n for "stem (n).pdf" (n from 2, written without leading zeros), 0
// when there is none or the folder cannot be read.
int HighestDocumentNumber(const std::string& folder, const std::string& stem);

// The name of a hidden temporary document file: ".kestrin-" six characters ".part".
bool IsTemporaryDocumentName(const std::string& name);

// Removes the hidden temporary document files that killed runs left in `folder`: only
// regular files (never links) of this user that no process holds open. Returns how
// many it removed.
int RemoveStaleTemporaryFiles(const std::string& folder);
