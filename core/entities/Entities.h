#pragma once
// Every entity of the organisation database, and the two mapping models that use them.
#include <cstddef>
#include <type_traits>

#include "core/entities/CatalogueEntities.h"
#include "core/entities/MetricEntities.h"
#include "core/entities/OrgEntities.h"
#include "core/entities/ProcessEntities.h"

// A compile-time list of entity types: ForEach calls f.template operator()<E>() for each, in order.
template <class... E>
struct TEntityList {
  static constexpr std::size_t Count = sizeof...(E);
  template <class T>
  static constexpr bool Contains = (std::is_same_v<T, E> || ...);
  template <class F>
  static void ForEach(F&& f) {
    (f.template operator()<E>(), ...);
  }
};

// The default model: every table, used by every browser session.
using TDefaultModel = TEntityList<
    // org structure, staff, workers, users
    TLiteOrgTree, TLiteStaff, TLiteWorker, TLiteWorkerStaff, TLiteWorkerContact, TLiteUsersList,
    TLiteUsersAccess,
    // per-item access rows
    TLiteOrgAccess, TLiteWorkerAccess, TLiteCompetenceAccess, TLiteInfoAccess, TLiteEnvironmentAccess,
    TLiteProcessAccess, TLiteDocumentAccess, TLiteRoleAccess, TLiteResponsibleGroupAccess, TLiteSubjectAccess,
    TLiteSoftAccess, TLiteResourcesAccess, TLiteInteractionAccess, TLiteTemplateAccess, TLiteMovementAccess,
    TLiteOrgChartAccess, TLiteProfessionAccess, TLitePersonalQualityAccess, TLiteUserReferencesAccess,
    TLiteUserElementAccess,
    // catalogues
    TLiteCompetencies, TLiteCompetenceCategory, TLiteCompetenceCategories, TLiteProfessions,
    TLiteProfessionCategory, TLiteProfessionCategories, TLitePersonalQualities, TLitePersonalQualityCategory,
    TLitePersonalQualityCategories, TLiteInfo, TLiteInfoCategory, TLiteInfoCategories, TLiteEnvironments,
    TLiteEnvironmentCategory, TLiteEnvironmentCategories, TLiteSubjects, TLiteSubjectCategory,
    TLiteSubjectCategories, TLiteSoft, TLiteSoftCategory, TLiteSoftCategories, TLiteResources,
    TLiteResourcesCategory, TLiteResourceCategories, TLiteResponsibleGroups, TLiteResponsibleGroupCategory,
    TLiteResponsibleGroupCategories, TLiteResponsibleGroupMembers, TLiteRoles, TLiteRoleResponsible,
    TLiteUserReferences, TLiteUserElements, TLiteUserElementCategories, TLiteUserElementCategory,
    // processes, schemes, documents, templates
    TLiteProcesses, TLiteProcessCategories, TLiteProcessFunctionsBlocks, TLiteProcessPostIDFunctionIDBlocks,
    TLiteProcessRoleIDFunctionIDBlocks, TLiteProcessResponsibleGroupsBlocks,
    TLiteProcessResponsibleGroupIDFunctionIDBlocks, TLiteProcessDocumentsBlocks,
    TLiteProcessDocumentIDFunctionIDBlocks, TLiteProcessDocumentGroupsBlocks,
    TLiteProcessDocumentGroupIDFunctionIDBlocks, TLiteProcessFunctionFiles, TLiteProcessFunctionPictures,
    TLiteProcessFunctionTextData, TLiteInteractions, TLiteInteractionCategories, TLiteMovements,
    TLiteMovementCategories, TLiteOrgCharts, TLiteOrgChartCategories, TLiteDocument, TLiteDocumentFiles,
    TLiteDocumentResponsible, TLiteDocumentCategory, TLiteDocCategories, TLiteTemplates, TLiteTemplateApplyList,
    // metrics and messages
    TLiteUserFields, TLiteUserFieldMetric, TLiteUserFieldMetricTrigger, TLiteUserFieldMetricDataReal,
    TLiteUserFieldMetricDataString, TLiteUserFieldMetricDataBoolean, TLiteUserFieldMetricDataFile,
    TLiteMessages>;

// The model "Server": the tables the server module reads on its own connection (reminder run, server mail).
// The same types as in the default model, so both address the same tables with the same columns.
using TServerModel = TEntityList<TLiteUsersList, TLiteWorker, TLiteWorkerContact, TLiteMessages,
                                 TLiteUserFieldMetricTrigger, TLiteUserFieldMetricDataReal,
                                 TLiteUserFieldMetricDataString, TLiteUserFieldMetricDataBoolean,
                                 TLiteUserFieldMetricDataFile, TLiteUserFields>;

template <class E>
concept DefaultModelEntity = TDefaultModel::Contains<E>;

// What the server module's own connection may touch.
template <class E>
concept ServerModelEntity = TServerModel::Contains<E>;

static_assert(TDefaultModel::Count == 96);
static_assert(TServerModel::Count == 10);
