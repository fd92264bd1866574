#pragma once
// What the worker choice dialog reads: the subdivisions of its filter, the workers of its list and whether a
// chosen worker is linked to a user already.
#include <optional>
#include <vector>

#include "core/entities/Entities.h"
#include "core/session/SessionDatabase.h"

// The org tree's subdivisions (ElementType 1) by ElementName, then Id (Id and ElementName only).
std::vector<TLiteOrgTree> ReadSubdivisions(const TSessionDatabase& db);
// Every worker by WorkerName, then Id (Id, WorkerName and WorkerUserId only).
std::vector<TLiteWorker> ReadWorkersByName(const TSessionDatabase& db);
// The WorkerUserId of the worker (-1: none); nothing when there is no such worker.
std::optional<int> LinkedUserOf(const TSessionDatabase& db, int workerId);
