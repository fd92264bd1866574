/*
 * Binds each process, interaction, movement, org chart, document and template struct to its stored
 * table by specializing orm::MappingOf, with one specialization per struct. Each specialization
 * builds one orm::Table named after the struct, then chains Column calls that pair a stored name
 * with a member pointer. ProcessDateTime and ActionDateTime are registered with DateTime calls
 * instead. The table is a function-local static, so it is built on the first call, reused on every
 * later call and returned by const reference. No specialization calls another or depends on call
 * order, so callers can ask for any mapping first.
 */
#include "core/entities/ProcessEntities.h"

// Members in declared order; the stored name is "F" + the public name.

template <>
const orm::Table<TLiteProcesses>& orm::MappingOf<TLiteProcesses>() {
  // C++ initializes this static once, on the first call, and serializes concurrent first calls, so
  // every caller gets the same Table. ProcessDateTime is the only member of this table that goes
  // through DateTime rather than Column, so keep that call form if the member is moved within the
  // chain.
  static const auto table = orm::Table<TLiteProcesses>("TLiteProcesses")
      .Column("FId", &TLiteProcesses::Id)
      .Column("FProcessName", &TLiteProcesses::ProcessName)
      .Column("FCategoryId", &TLiteProcesses::CategoryId)
      .Column("FProcessStatus", &TLiteProcesses::ProcessStatus)
      .Column("FProcessType", &TLiteProcesses::ProcessType)
      .Column("FProcessCode", &TLiteProcesses::ProcessCode)
      .Column("FProcessResposponsible", &TLiteProcesses::ProcessResposponsible)
      .Column("FProcessResposponsibleType", &TLiteProcesses::ProcessResposponsibleType)
      .Column("FProcessFrequency", &TLiteProcesses::ProcessFrequency)
      .Column("FProcessFrequencyType", &TLiteProcesses::ProcessFrequencyType)
      .Column("FProcessFrequencyIncludeWeekends", &TLiteProcesses::ProcessFrequencyIncludeWeekends)
      .Column("FProcessSaveHistory", &TLiteProcesses::ProcessSaveHistory)
      .Column("FProcessData", &TLiteProcesses::ProcessData)
      .DateTime("FProcessDateTime", &TLiteProcesses::ProcessDateTime)
      .Column("FElementOrder", &TLiteProcesses::ElementOrder);
  // The reference points at the static, which lives until the program ends, so callers may keep it
  // beyond this call.
  return table;
}

// The string and the member pointer are independent. Renaming the member alone leaves the stored
// column name unchanged, while editing the string changes which stored column the member binds to.
// Names such as FCategoryResposponsibleType must therefore stay exactly as spelled to match the
// stored column.
template <>
const orm::Table<TLiteProcessCategories>& orm::MappingOf<TLiteProcessCategories>() {
  // Unlike the process table, this chain has no DateTime call, so none of the category members is
  // registered as a date-time.
  static const auto table = orm::Table<TLiteProcessCategories>("TLiteProcessCategories")
      .Column("FId", &TLiteProcessCategories::Id)
      .Column("FCategoryParentID", &TLiteProcessCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteProcessCategories::CategoryName)
      .Column("FCategoryResponsible", &TLiteProcessCategories::CategoryResponsible)
      .Column("FCategoryResposponsibleType", &TLiteProcessCategories::CategoryResposponsibleType)
      .Column("FCategoryData", &TLiteProcessCategories::CategoryData)
      .Column("FElementOrder", &TLiteProcessCategories::ElementOrder);
  return table;
}

// This is the widest mapping in the file: Id, thirteen named members, the numbered members Str9
// through Str30, and FunctionID last. Id and FunctionID are separate columns, so a function-block
// row has its own key besides the FunctionID value that several link tables below also carry.
template <>
const orm::Table<TLiteProcessFunctionsBlocks>& orm::MappingOf<TLiteProcessFunctionsBlocks>() {
  // Str9 through Str30 are bound one call each. Nothing generates them, so a new numbered member
  // needs its own Column call placed in declared order, or it is never read or written.
  static const auto table = orm::Table<TLiteProcessFunctionsBlocks>("TLiteProcessFunctionsBlocks")
      .Column("FId", &TLiteProcessFunctionsBlocks::Id)
      .Column("FProcessId", &TLiteProcessFunctionsBlocks::ProcessId)
      .Column("FFunctionName", &TLiteProcessFunctionsBlocks::FunctionName)
      .Column("FFunctionNumber", &TLiteProcessFunctionsBlocks::FunctionNumber)
      .Column("FKeyFunction", &TLiteProcessFunctionsBlocks::KeyFunction)
      .Column("FFrequency", &TLiteProcessFunctionsBlocks::Frequency)
      .Column("FDuration", &TLiteProcessFunctionsBlocks::Duration)
      .Column("FAllowedDuration", &TLiteProcessFunctionsBlocks::AllowedDuration)
      .Column("FFileID", &TLiteProcessFunctionsBlocks::FileID)
      .Column("FPictureID", &TLiteProcessFunctionsBlocks::PictureID)
      .Column("FControllerID", &TLiteProcessFunctionsBlocks::ControllerID)
      .Column("FControllerType", &TLiteProcessFunctionsBlocks::ControllerType)
      .Column("FInfo", &TLiteProcessFunctionsBlocks::Info)
      .Column("FFunctionType", &TLiteProcessFunctionsBlocks::FunctionType)
      .Column("FStr9", &TLiteProcessFunctionsBlocks::Str9)
      .Column("FStr10", &TLiteProcessFunctionsBlocks::Str10)
      .Column("FStr11", &TLiteProcessFunctionsBlocks::Str11)
      .Column("FStr12", &TLiteProcessFunctionsBlocks::Str12)
      .Column("FStr13", &TLiteProcessFunctionsBlocks::Str13)
      .Column("FStr14", &TLiteProcessFunctionsBlocks::Str14)
      .Column("FStr15", &TLiteProcessFunctionsBlocks::Str15)
      .Column("FStr16", &TLiteProcessFunctionsBlocks::Str16)
      .Column("FStr17", &TLiteProcessFunctionsBlocks::Str17)
      .Column("FStr18", &TLiteProcessFunctionsBlocks::Str18)
      .Column("FStr19", &TLiteProcessFunctionsBlocks::Str19)
      .Column("FStr20", &TLiteProcessFunctionsBlocks::Str20)
      .Column("FStr21", &TLiteProcessFunctionsBlocks::Str21)
      .Column("FStr22", &TLiteProcessFunctionsBlocks::Str22)
      .Column("FStr23", &TLiteProcessFunctionsBlocks::Str23)
      .Column("FStr24", &TLiteProcessFunctionsBlocks::Str24)
      .Column("FStr25", &TLiteProcessFunctionsBlocks::Str25)
      .Column("FStr26", &TLiteProcessFunctionsBlocks::Str26)
      .Column("FStr27", &TLiteProcessFunctionsBlocks::Str27)
      .Column("FStr28", &TLiteProcessFunctionsBlocks::Str28)
      .Column("FStr29", &TLiteProcessFunctionsBlocks::Str29)
      .Column("FStr30", &TLiteProcessFunctionsBlocks::Str30)
      .Column("FFunctionID", &TLiteProcessFunctionsBlocks::FunctionID);
  return table;
}

// The post and role link rows share one shape: Id, ProcessId, the linked key (PostId here, RoleId
// next), and FunctionID, in that order.
template <>
const orm::Table<TLiteProcessPostIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessPostIDFunctionIDBlocks>() {
  static const auto table = orm::Table<TLiteProcessPostIDFunctionIDBlocks>("TLiteProcessPostIDFunctionIDBlocks")
      .Column("FId", &TLiteProcessPostIDFunctionIDBlocks::Id)
      .Column("FProcessId", &TLiteProcessPostIDFunctionIDBlocks::ProcessId)
      .Column("FPostId", &TLiteProcessPostIDFunctionIDBlocks::PostId)
      .Column("FFunctionID", &TLiteProcessPostIDFunctionIDBlocks::FunctionID);
  return table;
}

// Same four-column shape as the post links, with FRoleId in place of FPostId. A change to one of
// these two mappings usually needs the matching change in the other to keep them parallel.
template <>
const orm::Table<TLiteProcessRoleIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessRoleIDFunctionIDBlocks>() {
  static const auto table = orm::Table<TLiteProcessRoleIDFunctionIDBlocks>("TLiteProcessRoleIDFunctionIDBlocks")
      .Column("FId", &TLiteProcessRoleIDFunctionIDBlocks::Id)
      .Column("FProcessId", &TLiteProcessRoleIDFunctionIDBlocks::ProcessId)
      .Column("FRoleId", &TLiteProcessRoleIDFunctionIDBlocks::RoleId)
      .Column("FFunctionID", &TLiteProcessRoleIDFunctionIDBlocks::FunctionID);
  return table;
}

// Responsible groups are held in two tables rather than one link row. This one has the group key,
// GroupInteraction and a BlockID. The next mapping has a ResponsibleGroupBlockId column beside
// FunctionID.
template <>
const orm::Table<TLiteProcessResponsibleGroupsBlocks>& orm::MappingOf<TLiteProcessResponsibleGroupsBlocks>() {
  static const auto table = orm::Table<TLiteProcessResponsibleGroupsBlocks>("TLiteProcessResponsibleGroupsBlocks")
      .Column("FId", &TLiteProcessResponsibleGroupsBlocks::Id)
      .Column("FProcessId", &TLiteProcessResponsibleGroupsBlocks::ProcessId)
      .Column("FResponsibleGroupId", &TLiteProcessResponsibleGroupsBlocks::ResponsibleGroupId)
      .Column("FGroupInteraction", &TLiteProcessResponsibleGroupsBlocks::GroupInteraction)
      .Column("FBlockID", &TLiteProcessResponsibleGroupsBlocks::BlockID);
  return table;
}

// The key is spelled ResponsibleGroupBlockId here but DocumentBlockID and DocumentGroupBlockID
// below. Each string must match its own member and stored column exactly, case included.
template <>
const orm::Table<TLiteProcessResponsibleGroupIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessResponsibleGroupIDFunctionIDBlocks>() {
  static const auto table = orm::Table<TLiteProcessResponsibleGroupIDFunctionIDBlocks>("TLiteProcessResponsibleGroupIDFunctionIDBlocks")
      .Column("FId", &TLiteProcessResponsibleGroupIDFunctionIDBlocks::Id)
      .Column("FProcessId", &TLiteProcessResponsibleGroupIDFunctionIDBlocks::ProcessId)
      .Column("FResponsibleGroupBlockId", &TLiteProcessResponsibleGroupIDFunctionIDBlocks::ResponsibleGroupBlockId)
      .Column("FFunctionID", &TLiteProcessResponsibleGroupIDFunctionIDBlocks::FunctionID);
  return table;
}

// Documents follow the two-table shape of responsible groups: this row holds DocumentId,
// InteractionId and BlockID, and the next mapping pairs a DocumentBlockID with a FunctionID.
template <>
const orm::Table<TLiteProcessDocumentsBlocks>& orm::MappingOf<TLiteProcessDocumentsBlocks>() {
  static const auto table = orm::Table<TLiteProcessDocumentsBlocks>("TLiteProcessDocumentsBlocks")
      .Column("FId", &TLiteProcessDocumentsBlocks::Id)
      .Column("FProcessId", &TLiteProcessDocumentsBlocks::ProcessId)
      .Column("FDocumentId", &TLiteProcessDocumentsBlocks::DocumentId)
      .Column("FInteractionId", &TLiteProcessDocumentsBlocks::InteractionId)
      .Column("FBlockID", &TLiteProcessDocumentsBlocks::BlockID);
  return table;
}

template <>
const orm::Table<TLiteProcessDocumentIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessDocumentIDFunctionIDBlocks>() {
  static const auto table = orm::Table<TLiteProcessDocumentIDFunctionIDBlocks>("TLiteProcessDocumentIDFunctionIDBlocks")
      .Column("FId", &TLiteProcessDocumentIDFunctionIDBlocks::Id)
      .Column("FProcessId", &TLiteProcessDocumentIDFunctionIDBlocks::ProcessId)
      .Column("FDocumentBlockID", &TLiteProcessDocumentIDFunctionIDBlocks::DocumentBlockID)
      .Column("FFunctionID", &TLiteProcessDocumentIDFunctionIDBlocks::FunctionID);
  return table;
}

// Document groups repeat the document layout, with DocumentGroupID in place of DocumentId. The
// next mapping pairs a DocumentGroupBlockID with a FunctionID the same way.
template <>
const orm::Table<TLiteProcessDocumentGroupsBlocks>& orm::MappingOf<TLiteProcessDocumentGroupsBlocks>() {
  static const auto table = orm::Table<TLiteProcessDocumentGroupsBlocks>("TLiteProcessDocumentGroupsBlocks")
      .Column("FId", &TLiteProcessDocumentGroupsBlocks::Id)
      .Column("FProcessId", &TLiteProcessDocumentGroupsBlocks::ProcessId)
      .Column("FDocumentGroupID", &TLiteProcessDocumentGroupsBlocks::DocumentGroupID)
      .Column("FInteractionId", &TLiteProcessDocumentGroupsBlocks::InteractionId)
      .Column("FBlockID", &TLiteProcessDocumentGroupsBlocks::BlockID);
  return table;
}

template <>
const orm::Table<TLiteProcessDocumentGroupIDFunctionIDBlocks>& orm::MappingOf<TLiteProcessDocumentGroupIDFunctionIDBlocks>() {
  static const auto table = orm::Table<TLiteProcessDocumentGroupIDFunctionIDBlocks>("TLiteProcessDocumentGroupIDFunctionIDBlocks")
      .Column("FId", &TLiteProcessDocumentGroupIDFunctionIDBlocks::Id)
      .Column("FProcessId", &TLiteProcessDocumentGroupIDFunctionIDBlocks::ProcessId)
      .Column("FDocumentGroupBlockID", &TLiteProcessDocumentGroupIDFunctionIDBlocks::DocumentGroupBlockID)
      .Column("FFunctionID", &TLiteProcessDocumentGroupIDFunctionIDBlocks::FunctionID);
  return table;
}

// Function files and function pictures have the same five columns, with ActionDateTime bound
// through DateTime. Neither has a ProcessId or FunctionID column, so nothing in these mappings
// ties a file row to a process.
template <>
const orm::Table<TLiteProcessFunctionFiles>& orm::MappingOf<TLiteProcessFunctionFiles>() {
  static const auto table = orm::Table<TLiteProcessFunctionFiles>("TLiteProcessFunctionFiles")
      .Column("FId", &TLiteProcessFunctionFiles::Id)
      .Column("FFileName", &TLiteProcessFunctionFiles::FileName)
      .Column("FFileData", &TLiteProcessFunctionFiles::FileData)
      .Column("FUserId", &TLiteProcessFunctionFiles::UserId)
      .DateTime("FActionDateTime", &TLiteProcessFunctionFiles::ActionDateTime);
  return table;
}

// Identical to the file mapping except for the table name. An edit to one chain leaves the other
// untouched, since each struct has its own static table.
template <>
const orm::Table<TLiteProcessFunctionPictures>& orm::MappingOf<TLiteProcessFunctionPictures>() {
  static const auto table = orm::Table<TLiteProcessFunctionPictures>("TLiteProcessFunctionPictures")
      .Column("FId", &TLiteProcessFunctionPictures::Id)
      .Column("FFileName", &TLiteProcessFunctionPictures::FileName)
      .Column("FFileData", &TLiteProcessFunctionPictures::FileData)
      .Column("FUserId", &TLiteProcessFunctionPictures::UserId)
      .DateTime("FActionDateTime", &TLiteProcessFunctionPictures::ActionDateTime);
  return table;
}

// Text data is keyed by the pair ProcessId and FunctionID rather than by a block column. FileData
// is the only payload column.
template <>
const orm::Table<TLiteProcessFunctionTextData>& orm::MappingOf<TLiteProcessFunctionTextData>() {
  static const auto table = orm::Table<TLiteProcessFunctionTextData>("TLiteProcessFunctionTextData")
      .Column("FId", &TLiteProcessFunctionTextData::Id)
      .Column("FProcessId", &TLiteProcessFunctionTextData::ProcessId)
      .Column("FFunctionID", &TLiteProcessFunctionTextData::FunctionID)
      .Column("FFileData", &TLiteProcessFunctionTextData::FileData);
  return table;
}

// Interactions, movements and org charts each pair with a category table. In these mappings, the
// item's CategoryId column is the only column linking an item to its category.
template <>
const orm::Table<TLiteInteractions>& orm::MappingOf<TLiteInteractions>() {
  static const auto table = orm::Table<TLiteInteractions>("TLiteInteractions")
      .Column("FId", &TLiteInteractions::Id)
      .Column("FInteractionName", &TLiteInteractions::InteractionName)
      .Column("FCategoryId", &TLiteInteractions::CategoryId)
      .Column("FInteractionStatus", &TLiteInteractions::InteractionStatus)
      .Column("FInteractionData", &TLiteInteractions::InteractionData)
      .Column("FElementOrder", &TLiteInteractions::ElementOrder);
  return table;
}

// Each of the three category tables here and below has exactly four columns: Id, CategoryParentID,
// CategoryName and ElementOrder. None has a data or responsible column, unlike
// TLiteProcessCategories.
template <>
const orm::Table<TLiteInteractionCategories>& orm::MappingOf<TLiteInteractionCategories>() {
  static const auto table = orm::Table<TLiteInteractionCategories>("TLiteInteractionCategories")
      .Column("FId", &TLiteInteractionCategories::Id)
      .Column("FCategoryParentID", &TLiteInteractionCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteInteractionCategories::CategoryName)
      .Column("FElementOrder", &TLiteInteractionCategories::ElementOrder);
  return table;
}

// A movement stores an element as the pair MovementElementId and MovementElementTypeId. It also
// has MovementProcessId and MovementStartPoint, so a reader that matches on the element must
// compare both columns of the pair.
template <>
const orm::Table<TLiteMovements>& orm::MappingOf<TLiteMovements>() {
  static const auto table = orm::Table<TLiteMovements>("TLiteMovements")
      .Column("FId", &TLiteMovements::Id)
      .Column("FMovementName", &TLiteMovements::MovementName)
      .Column("FCategoryId", &TLiteMovements::CategoryId)
      .Column("FMovementStatus", &TLiteMovements::MovementStatus)
      .Column("FMovementElementId", &TLiteMovements::MovementElementId)
      .Column("FMovementElementTypeId", &TLiteMovements::MovementElementTypeId)
      .Column("FMovementProcessId", &TLiteMovements::MovementProcessId)
      .Column("FMovementStartPoint", &TLiteMovements::MovementStartPoint)
      .Column("FMovementData", &TLiteMovements::MovementData)
      .Column("FElementOrder", &TLiteMovements::ElementOrder);
  return table;
}

template <>
const orm::Table<TLiteMovementCategories>& orm::MappingOf<TLiteMovementCategories>() {
  static const auto table = orm::Table<TLiteMovementCategories>("TLiteMovementCategories")
      .Column("FId", &TLiteMovementCategories::Id)
      .Column("FCategoryParentID", &TLiteMovementCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteMovementCategories::CategoryName)
      .Column("FElementOrder", &TLiteMovementCategories::ElementOrder);
  return table;
}

// Org charts store a single OrgChartElementId with no type column beside it, unlike movements.
template <>
const orm::Table<TLiteOrgCharts>& orm::MappingOf<TLiteOrgCharts>() {
  static const auto table = orm::Table<TLiteOrgCharts>("TLiteOrgCharts")
      .Column("FId", &TLiteOrgCharts::Id)
      .Column("FOrgChartName", &TLiteOrgCharts::OrgChartName)
      .Column("FCategoryId", &TLiteOrgCharts::CategoryId)
      .Column("FOrgChartStatus", &TLiteOrgCharts::OrgChartStatus)
      .Column("FOrgChartElementId", &TLiteOrgCharts::OrgChartElementId)
      .Column("FOrgChartData", &TLiteOrgCharts::OrgChartData)
      .Column("FElementOrder", &TLiteOrgCharts::ElementOrder);
  return table;
}

template <>
const orm::Table<TLiteOrgChartCategories>& orm::MappingOf<TLiteOrgChartCategories>() {
  static const auto table = orm::Table<TLiteOrgChartCategories>("TLiteOrgChartCategories")
      .Column("FId", &TLiteOrgChartCategories::Id)
      .Column("FCategoryParentID", &TLiteOrgChartCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteOrgChartCategories::CategoryName)
      .Column("FElementOrder", &TLiteOrgChartCategories::ElementOrder);
  return table;
}

// Unlike the other items, TLiteDocument has no CategoryId column. Category membership for
// documents is kept in the separate TLiteDocumentCategory rows mapped below.
template <>
const orm::Table<TLiteDocument>& orm::MappingOf<TLiteDocument>() {
  static const auto table = orm::Table<TLiteDocument>("TLiteDocument")
      .Column("FId", &TLiteDocument::Id)
      .Column("FDocumentName", &TLiteDocument::DocumentName)
      .Column("FDocumentStatus", &TLiteDocument::DocumentStatus)
      .Column("FDocumentType", &TLiteDocument::DocumentType)
      .Column("FDocumentCode", &TLiteDocument::DocumentCode)
      .Column("FDocumentInfoData", &TLiteDocument::DocumentInfoData)
      .Column("FElementOrder", &TLiteDocument::ElementOrder);
  return table;
}

// Document files carry a DocumentId, unlike the function files above, so each file row names its
// document directly.
template <>
const orm::Table<TLiteDocumentFiles>& orm::MappingOf<TLiteDocumentFiles>() {
  static const auto table = orm::Table<TLiteDocumentFiles>("TLiteDocumentFiles")
      .Column("FId", &TLiteDocumentFiles::Id)
      .Column("FDocumentId", &TLiteDocumentFiles::DocumentId)
      .Column("FFileName", &TLiteDocumentFiles::FileName)
      .Column("FFileData", &TLiteDocumentFiles::FileData);
  return table;
}

// ElementId is read together with ElementTypeId. The same pair of names appears in
// TLiteTemplateApplyList.
template <>
const orm::Table<TLiteDocumentResponsible>& orm::MappingOf<TLiteDocumentResponsible>() {
  static const auto table = orm::Table<TLiteDocumentResponsible>("TLiteDocumentResponsible")
      .Column("FId", &TLiteDocumentResponsible::Id)
      .Column("FDocumentId", &TLiteDocumentResponsible::DocumentId)
      .Column("FElementId", &TLiteDocumentResponsible::ElementId)
      .Column("FElementTypeId", &TLiteDocumentResponsible::ElementTypeId);
  return table;
}

// Each row pairs one DocumentId with one CategoryId. CategoryId uses the same name as the
// FCategoryId column of the item tables above.
template <>
const orm::Table<TLiteDocumentCategory>& orm::MappingOf<TLiteDocumentCategory>() {
  static const auto table = orm::Table<TLiteDocumentCategory>("TLiteDocumentCategory")
      .Column("FId", &TLiteDocumentCategory::Id)
      .Column("FDocumentId", &TLiteDocumentCategory::DocumentId)
      .Column("FCategoryId", &TLiteDocumentCategory::CategoryId);
  return table;
}

template <>
const orm::Table<TLiteDocCategories>& orm::MappingOf<TLiteDocCategories>() {
  static const auto table = orm::Table<TLiteDocCategories>("TLiteDocCategories")
      .Column("FId", &TLiteDocCategories::Id)
      .Column("FCategoryParentID", &TLiteDocCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteDocCategories::CategoryName)
      .Column("FElementOrder", &TLiteDocCategories::ElementOrder);
  return table;
}

// A template has no CategoryId or ElementOrder column. The elements it applies to are held in
// TLiteTemplateApplyList, keyed by TemplateId.
template <>
const orm::Table<TLiteTemplates>& orm::MappingOf<TLiteTemplates>() {
  static const auto table = orm::Table<TLiteTemplates>("TLiteTemplates")
      .Column("FId", &TLiteTemplates::Id)
      .Column("FTemplateName", &TLiteTemplates::TemplateName)
      .Column("FTemplateObject", &TLiteTemplates::TemplateObject)
      .Column("FTemplateStatus", &TLiteTemplates::TemplateStatus)
      .Column("FTemplateData", &TLiteTemplates::TemplateData);
  return table;
}

// An apply-list row names a template and one element through the ElementTypeId and ElementId pair,
// in that column order, the reverse of TLiteDocumentResponsible's ElementId then ElementTypeId.
template <>
const orm::Table<TLiteTemplateApplyList>& orm::MappingOf<TLiteTemplateApplyList>() {
  static const auto table = orm::Table<TLiteTemplateApplyList>("TLiteTemplateApplyList")
      .Column("FId", &TLiteTemplateApplyList::Id)
      .Column("FTemplateId", &TLiteTemplateApplyList::TemplateId)
      .Column("FElementTypeId", &TLiteTemplateApplyList::ElementTypeId)
      .Column("FElementId", &TLiteTemplateApplyList::ElementId);
  return table;
}
