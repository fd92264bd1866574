#pragma once
// Processes with their diagrams, function blocks and the links between blocks; the interaction, movement and
// org-chart schemes; documents with their files, responsibles and categories; report templates.
// Responsible codes of processes, categories and functions: 0 post, 1 role, 3 responsible group
// (ControllerType holds the code as text).
#include <optional>
#include <string>

#include "platform/datetime/DateTime.h"
#include "platform/orm/Mapping.h"

struct TLiteProcesses {
  int Id = 0;
  std::string ProcessName;
  int CategoryId = 0;  // -1 no category
  int ProcessStatus = 0;
  int ProcessType = 0;
  std::optional<std::string> ProcessCode;
  int ProcessResposponsible = 0;  // the spelling is the column's: PROCESS_RESPOSPONSIBLE
  int ProcessResposponsibleType = 0;
  double ProcessFrequency = 0;
  int ProcessFrequencyType = 0;
  bool ProcessFrequencyIncludeWeekends = false;
  bool ProcessSaveHistory = false;
  orm::TBlob ProcessData;  // the diagram file
  datetime::TDateTime ProcessDateTime = 0;
  int ElementOrder = 0;
};

struct TLiteProcessCategories {
  int Id = 0;
  int CategoryParentID = 0;  // -1 at the top
  std::string CategoryName;
  int CategoryResponsible = 0;
  int CategoryResposponsibleType = 0;
  orm::TBlob CategoryData;  // the category's diagram file
  int ElementOrder = 0;
};

// A function block of a process diagram; FunctionID names the block inside its process.
struct TLiteProcessFunctionsBlocks {
  int Id = 0;
  int ProcessId = 0;
  std::optional<std::string> FunctionName;
  std::optional<std::string> FunctionNumber;
  bool KeyFunction = false;
  int Frequency = 0;
  int Duration = 0;
  std::optional<std::string> AllowedDuration;
  std::optional<std::string> FileID;     // TLiteProcessFunctionFiles.Id as decimal text
  std::optional<std::string> PictureID;  // TLiteProcessFunctionPictures.Id as decimal text
  int ControllerID = 0;
  std::optional<std::string> ControllerType;
  std::optional<std::string> Info;
  int FunctionType = 0;
  std::optional<std::string> Str9;
  std::optional<std::string> Str10;
  std::optional<std::string> Str11;
  std::optional<std::string> Str12;
  std::optional<std::string> Str13;
  std::optional<std::string> Str14;
  std::optional<std::string> Str15;
  std::optional<std::string> Str16;
  std::optional<std::string> Str17;
  std::optional<std::string> Str18;
  std::optional<std::string> Str19;
  std::optional<std::string> Str20;
  std::optional<std::string> Str21;
  std::optional<std::string> Str22;
  std::optional<std::string> Str23;
  std::optional<std::string> Str24;
  std::optional<std::string> Str25;
  std::optional<std::string> Str26;
  std::optional<std::string> Str27;
  std::optional<std::string> Str28;
  std::optional<std::string> Str29;
  std::optional<std::string> Str30;
  std::optional<std::string> FunctionID;
};

// Links between blocks of one process, joined by the block identifiers as exact text.
struct TLiteProcessPostIDFunctionIDBlocks {
  int Id = 0;
  int ProcessId = 0;
  int PostId = 0;
  std::optional<std::string> FunctionID;
};

struct TLiteProcessRoleIDFunctionIDBlocks {
  int Id = 0;
  int ProcessId = 0;
  int RoleId = 0;
  std::optional<std::string> FunctionID;
};

struct TLiteProcessResponsibleGroupsBlocks {
  int Id = 0;
  int ProcessId = 0;
  int ResponsibleGroupId = 0;
  bool GroupInteraction = false;
  std::optional<std::string> BlockID;
};

struct TLiteProcessResponsibleGroupIDFunctionIDBlocks {
  int Id = 0;
  int ProcessId = 0;
  std::optional<std::string> ResponsibleGroupBlockId;
  std::optional<std::string> FunctionID;
};

struct TLiteProcessDocumentsBlocks {
  int Id = 0;
  int ProcessId = 0;
  int DocumentId = 0;  // -1 none
  int InteractionId = 0;
  std::optional<std::string> BlockID;
};

struct TLiteProcessDocumentIDFunctionIDBlocks {
  int Id = 0;
  int ProcessId = 0;
  std::optional<std::string> DocumentBlockID;
  std::optional<std::string> FunctionID;
};

// A document category with all its sub-categories as one block.
struct TLiteProcessDocumentGroupsBlocks {
  int Id = 0;
  int ProcessId = 0;
  int DocumentGroupID = 0;  // TLiteDocCategories.Id, -1 none
  int InteractionId = 0;
  std::optional<std::string> BlockID;
};

struct TLiteProcessDocumentGroupIDFunctionIDBlocks {
  int Id = 0;
  int ProcessId = 0;
  std::optional<std::string> DocumentGroupBlockID;
  std::optional<std::string> FunctionID;
};

// Files and pictures of function blocks (FileID, PictureID) and their long texts (RTF).
struct TLiteProcessFunctionFiles {
  int Id = 0;
  std::string FileName;
  orm::TBlob FileData;
  int UserId = 0;
  datetime::TDateTime ActionDateTime = 0;
};

struct TLiteProcessFunctionPictures {
  int Id = 0;
  std::string FileName;
  orm::TBlob FileData;
  int UserId = 0;
  datetime::TDateTime ActionDateTime = 0;
};

struct TLiteProcessFunctionTextData {
  int Id = 0;
  int ProcessId = 0;
  std::optional<std::string> FunctionID;
  orm::TBlob FileData;
};

// Stand-alone schemes, each carrying its one category (-1 none).
struct TLiteInteractions {
  int Id = 0;
  std::string InteractionName;
  int CategoryId = 0;
  int InteractionStatus = 0;
  orm::TBlob InteractionData;
  int ElementOrder = 0;
};

struct TLiteInteractionCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

struct TLiteMovements {
  int Id = 0;
  std::string MovementName;
  int CategoryId = 0;
  int MovementStatus = 0;
  int MovementElementId = 0;
  int MovementElementTypeId = 0;
  int MovementProcessId = 0;
  std::string MovementStartPoint;
  orm::TBlob MovementData;
  int ElementOrder = 0;
};

struct TLiteMovementCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

struct TLiteOrgCharts {
  int Id = 0;
  std::string OrgChartName;
  int CategoryId = 0;
  int OrgChartStatus = 0;
  int OrgChartElementId = 0;
  orm::TBlob OrgChartData;
  int ElementOrder = 0;
};

struct TLiteOrgChartCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Documents.
struct TLiteDocument {
  int Id = 0;
  std::string DocumentName;
  int DocumentStatus = 0;
  int DocumentType = 0;
  std::optional<std::string> DocumentCode;
  orm::TBlob DocumentInfoData;  // RTF
  int ElementOrder = 0;
};

// A file attached to a document; a name ending in ".url" or ".lnk" is a stored link.
struct TLiteDocumentFiles {
  int Id = 0;
  int DocumentId = 0;
  std::string FileName;
  orm::TBlob FileData;
};

// ElementTypeId: 0 a worker, 1 a post, 2 a role (not the responsible codes of processes).
struct TLiteDocumentResponsible {
  int Id = 0;
  int DocumentId = 0;
  int ElementId = 0;
  int ElementTypeId = 0;
};

struct TLiteDocumentCategory {
  int Id = 0;
  int DocumentId = 0;
  int CategoryId = 0;
};

struct TLiteDocCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Report templates; TemplateStatus 0 = offered. TemplateData is only for the report generator.
struct TLiteTemplates {
  int Id = 0;
  std::string TemplateName;
  int TemplateObject = 0;
  int TemplateStatus = 0;
  orm::TBlob TemplateData;
};

// One applicability rule: ElementTypeId 0..28; ElementId -1 = every element of the kind.
struct TLiteTemplateApplyList {
  int Id = 0;
  int TemplateId = 0;
  int ElementTypeId = 0;
  int ElementId = 0;
};

// Mapping tables (ProcessEntities.cpp).
template <> const orm::Table<TLiteProcesses>& orm::MappingOf<TLiteProcesses>();
template <> const orm::Table<TLiteProcessCategories>& orm::MappingOf<TLiteProcessCategories>();
template <> const orm::Table<TLiteProcessFunctionsBlocks>& orm::MappingOf<TLiteProcessFunctionsBlocks>();
template <> const orm::Table<TLiteProcessPostIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessPostIDFunctionIDBlocks>();
template <> const orm::Table<TLiteProcessRoleIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessRoleIDFunctionIDBlocks>();
template <> const orm::Table<TLiteProcessResponsibleGroupsBlocks>& orm::MappingOf<TLiteProcessResponsibleGroupsBlocks>();
template <> const orm::Table<TLiteProcessResponsibleGroupIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessResponsibleGroupIDFunctionIDBlocks>();
template <> const orm::Table<TLiteProcessDocumentsBlocks>& orm::MappingOf<TLiteProcessDocumentsBlocks>();
template <> const orm::Table<TLiteProcessDocumentIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessDocumentIDFunctionIDBlocks>();
template <> const orm::Table<TLiteProcessDocumentGroupsBlocks>& orm::MappingOf<TLiteProcessDocumentGroupsBlocks>();
template <> const orm::Table<TLiteProcessDocumentGroupIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessDocumentGroupIDFunctionIDBlocks>();
template <> const orm::Table<TLiteProcessFunctionFiles>& orm::MappingOf<TLiteProcessFunctionFiles>();
template <> const orm::Table<TLiteProcessFunctionPictures>& orm::MappingOf<TLiteProcessFunctionPictures>();
template <> const orm::Table<TLiteProcessFunctionTextData>& orm::MappingOf<TLiteProcessFunctionTextData>();
template <> const orm::Table<TLiteInteractions>& orm::MappingOf<TLiteInteractions>();
template <> const orm::Table<TLiteInteractionCategories>& orm::MappingOf<TLiteInteractionCategories>();
template <> const orm::Table<TLiteMovements>& orm::MappingOf<TLiteMovements>();
template <> const orm::Table<TLiteMovementCategories>& orm::MappingOf<TLiteMovementCategories>();
template <> const orm::Table<TLiteOrgCharts>& orm::MappingOf<TLiteOrgCharts>();
template <> const orm::Table<TLiteOrgChartCategories>& orm::MappingOf<TLiteOrgChartCategories>();
template <> const orm::Table<TLiteDocument>& orm::MappingOf<TLiteDocument>();
template <> const orm::Table<TLiteDocumentFiles>& orm::MappingOf<TLiteDocumentFiles>();
template <> const orm::Table<TLiteDocumentResponsible>& orm::MappingOf<TLiteDocumentResponsible>();
template <> const orm::Table<TLiteDocumentCategory>& orm::MappingOf<TLiteDocumentCategory>();
template <> const orm::Table<TLiteDocCategories>& orm::MappingOf<TLiteDocCategories>();
template <> const orm::Table<TLiteTemplates>& orm::MappingOf<TLiteTemplates>();
template <> const orm::Table<TLiteTemplateApplyList>& orm::MappingOf<TLiteTemplateApplyList>();
