#pragma once
// The user-defined references as the reports tab's menu lists them.
#include <vector>

#include "core/entities/Entities.h"
#include "core/session/SessionDatabase.h"

// Every reference by ElementOrder, ties by Id, with its Id, ReferenceName, IconType and ElementOrder.
std::vector<TLiteUserReferences> ReadUserReferencesForMenu(const TSessionDatabase& db);
