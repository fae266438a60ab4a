#pragma once

#include "EntityDescription.h"
#include "FetchRequest.h"
#include "ManagedObject.h"
#include "TakenRow.h"

#include <vector>

// Stable sort of fetched rows by the request's descriptors. Each row's sort values are read once into
// plain keys before sorting, so a sort of a whole season costs milliseconds, not a value lookup per
// comparison. Absent values sort before present ones in ascending order.
void sortRows(std::vector<ManagedObjectPtr>* rows, const std::vector<SortDescriptor>& descriptors,
              const EntityDescription& entity);
// The same for rows taken with their values, by the values taken; any thread.
void sortRows(std::vector<TakenRow>* rows, const std::vector<SortDescriptor>& descriptors,
              const EntityDescription& entity);
