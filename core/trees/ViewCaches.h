#pragma once
// The per-user view caches of the functions tab and the documents tab: a built tree stored in a file of its own
// per user and language and shown from there until a re-read deletes it.
//
// The files lie in the start folder's cache/<language file>/, which no route serves. They are INI text in UTF-8
// with one entry per node and section, the key being the node's position in the node list. Texts are stored
// quoted, with backslash, CR and LF escaped, so that every name comes back as it was. A file is composed in
// memory and put in place whole: a reader sees a whole tree or no file, and sessions of one user need no lock.
// A load hands its tree to the process's TViewCacheWriter (core/trees/ViewCacheWriter.h), which writes the file
// after the answer; the reads, writes and deletes below first settle with it.
#include <filesystem>
#include <optional>
#include <string>

#include "core/trees/TreeNodes.h"

enum class TViewCacheKind { Functions, Documents };

// StartPath + "cache/" + Language + "/" + UserId + "-functions.ini" (or "-documents.ini").
std::filesystem::path ViewCacheFile(const std::filesystem::path& StartPath, const std::string& Language, int UserId,
                                    TViewCacheKind kind);

// Deletes the file when it exists (a queued write of it dropped). Throws ini::IniError when it exists and cannot be
// deleted.
void DeleteViewCache(const std::filesystem::path& file);

// The file's text for a tree (its node list in order); empty for a tree without nodes.
std::string FunctionsCacheText(const TTreeNodes& nodes);
std::string DocumentsCacheText(const TTreeNodes& nodes);

// Deletes the old file, then puts `text` in place whole; an empty text leaves no file. Throws ini::IniError naming
// the file when it cannot be written; no file is left then.
void WriteViewCache(const std::filesystem::path& file, const std::string& text);
// The same without settling with the writer: the writer's own write.
void PutViewCache(const std::filesystem::path& file, const std::string& text);
// FunctionsCacheText or DocumentsCacheText.
std::string ViewCacheText(const TTreeNodes& nodes, TViewCacheKind kind);
inline void WriteFunctionsCache(const std::filesystem::path& file, const TTreeNodes& nodes) {
  WriteViewCache(file, FunctionsCacheText(nodes));
}
inline void WriteDocumentsCache(const std::filesystem::path& file, const TTreeNodes& nodes) {
  WriteViewCache(file, DocumentsCacheText(nodes));
}

// The stored tree as a node list, re-attached as the file says; nullopt when there is no file. The functions of
// each process come back in the reverse of their stored order. A damaged value reads as its default (empty
// text, -1, not enabled); a node whose parent is not found, or that would come below itself, stays where it
// is. Throws ini::IniError when the file exists and cannot be read.
std::optional<TTreeNodes> RestoreFunctionsCache(const std::filesystem::path& file);
std::optional<TTreeNodes> RestoreDocumentsCache(const std::filesystem::path& file);
// RestoreFunctionsCache or RestoreDocumentsCache.
std::optional<TTreeNodes> RestoreViewCache(const std::filesystem::path& file, TViewCacheKind kind);
