#pragma once
// What the function, process, process-category and document cards read: one row by its Id, with the rows that
// hang from it. Each call reads afresh over the session's connection.
#include <optional>
#include <string>
#include <vector>

#include "core/entities/ProcessEntities.h"
#include "core/session/SessionDatabase.h"

// The function block with that Id.
std::optional<TLiteProcessFunctionsBlocks> FindFunctionBlock(const TSessionDatabase& db, int blockId);
// The long texts of a function: the rows of its process with its FunctionID (compared by the database), by Id.
std::vector<TLiteProcessFunctionTextData> ReadFunctionTexts(const TSessionDatabase& db, int processId,
                                                            const std::string& functionID);
// The FileName of a function picture or file row, without its bytes; nullopt when there is no such row.
std::optional<std::string> FunctionPictureName(const TSessionDatabase& db, int pictureId);
std::optional<std::string> FunctionFileName(const TSessionDatabase& db, int fileId);
std::optional<TLiteProcessFunctionPictures> FindFunctionPicture(const TSessionDatabase& db, int pictureId);
std::optional<TLiteProcessFunctionFiles> FindFunctionFile(const TSessionDatabase& db, int fileId);

// A stored diagram with the name of its process or category.
struct TStoredDiagram {
  std::string Name;
  std::string Data;
};
std::optional<TStoredDiagram> FindProcessDiagram(const TSessionDatabase& db, int processId);
std::optional<TStoredDiagram> FindCategoryDiagram(const TSessionDatabase& db, int categoryId);

// The document with that Id (name and information text).
std::optional<TLiteDocument> FindDocument(const TSessionDatabase& db, int documentId);
// The files attached to a document, Id and FileName only, by FileName then Id.
std::vector<TLiteDocumentFiles> ReadDocumentFileNames(const TSessionDatabase& db, int documentId);
std::optional<TLiteDocumentFiles> FindDocumentFile(const TSessionDatabase& db, int fileId);
