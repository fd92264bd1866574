/*
 * Reads what a card shows, one row by its Id plus the rows hanging from it, each call through a
 * fresh orm::TObjectManager. FindWith selects only the named members of the row with that Id and
 * returns the first row listed. FileNameOf builds on it to fetch a file's name without its bytes.
 * The FindFunctionPicture, FindFunctionFile and FindDocumentFile functions use the manager's own
 * Find by Id instead, reading the whole row.
 */
#include "core/cards/CardReads.h"

namespace {

// nullopt when no row has that Id; otherwise the front row is moved out.
template <class E>
std::optional<E> FindWith(const TSessionDatabase& db, int id, std::vector<std::string> members) {
  orm::TObjectManager m = db.Manager();
  auto rows = m.Find<E>().Where(orm::Eq("Id", id)).Select(std::move(members)).List();
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// E must have a FileName member; selecting only it keeps the stored bytes out of the read.
template <class E>
std::optional<std::string> FileNameOf(const TSessionDatabase& db, int id) {
  auto row = FindWith<E>(db, id, {"FileName"});
  if (!row) return std::nullopt;
  return std::move(row->FileName);
}

}  // namespace

// Selects the members the function card uses: process, name, info, file and picture links, and the
// FunctionID that ReadFunctionTexts takes.
std::optional<TLiteProcessFunctionsBlocks> FindFunctionBlock(const TSessionDatabase& db, int blockId) {
  return FindWith<TLiteProcessFunctionsBlocks>(db, blockId,
                                               {"ProcessId", "FunctionName", "Info", "FileID", "PictureID", "FunctionID"});
}

// Whole rows in Id order; an empty vector when the function has no texts.
std::vector<TLiteProcessFunctionTextData> ReadFunctionTexts(const TSessionDatabase& db, int processId,
                                                            const std::string& functionID) {
  orm::TObjectManager m = db.Manager();
  return m.Find<TLiteProcessFunctionTextData>()
      .Where(orm::Eq("ProcessId", processId) && orm::Eq("FunctionID", functionID))
      .OrderBy("Id")
      .List();
}

std::optional<std::string> FunctionPictureName(const TSessionDatabase& db, int pictureId) {
  return FileNameOf<TLiteProcessFunctionPictures>(db, pictureId);
}
std::optional<std::string> FunctionFileName(const TSessionDatabase& db, int fileId) {
  return FileNameOf<TLiteProcessFunctionFiles>(db, fileId);
}
std::optional<TLiteProcessFunctionPictures> FindFunctionPicture(const TSessionDatabase& db, int pictureId) {
  return db.Manager().Find<TLiteProcessFunctionPictures>(pictureId);
}
std::optional<TLiteProcessFunctionFiles> FindFunctionFile(const TSessionDatabase& db, int fileId) {
  return db.Manager().Find<TLiteProcessFunctionFiles>(fileId);
}

// The stored diagram bytes are moved out of ProcessData into the result, with the process name
// beside them.
std::optional<TStoredDiagram> FindProcessDiagram(const TSessionDatabase& db, int processId) {
  auto row = FindWith<TLiteProcesses>(db, processId, {"ProcessName", "ProcessData"});
  if (!row) return std::nullopt;
  return TStoredDiagram{std::move(row->ProcessName), std::move(row->ProcessData.Data)};
}
std::optional<TStoredDiagram> FindCategoryDiagram(const TSessionDatabase& db, int categoryId) {
  auto row = FindWith<TLiteProcessCategories>(db, categoryId, {"CategoryName", "CategoryData"});
  if (!row) return std::nullopt;
  return TStoredDiagram{std::move(row->CategoryName), std::move(row->CategoryData.Data)};
}

std::optional<TLiteDocument> FindDocument(const TSessionDatabase& db, int documentId) {
  return FindWith<TLiteDocument>(db, documentId, {"DocumentName", "DocumentInfoData"});
}
// Id breaks ties between equal file names, so the listing order is stable.
std::vector<TLiteDocumentFiles> ReadDocumentFileNames(const TSessionDatabase& db, int documentId) {
  orm::TObjectManager m = db.Manager();
  return m.Find<TLiteDocumentFiles>()
      .Where(orm::Eq("DocumentId", documentId))
      .OrderBy("FileName")
      .OrderBy("Id")
      .Select({"FileName"})
      .List();
}
std::optional<TLiteDocumentFiles> FindDocumentFile(const TSessionDatabase& db, int fileId) {
  return db.Manager().Find<TLiteDocumentFiles>(fileId);
}
