#pragma once

#include "Predicate.h"

#include <QString>
#include <optional>
#include <vector>

struct SortDescriptor {
    QString key;
    bool ascending = true;
};

// What to fetch. Sorting is stable: rows with equal keys keep store order. Absent values sort
// before present ones in ascending order.
struct FetchRequest {
    QString entityName;
    std::optional<Predicate> predicate;
    std::vector<SortDescriptor> sortDescriptors;

    FetchRequest() = default;
    explicit FetchRequest(QString entity) : entityName(std::move(entity)) {}
    FetchRequest& where(const Predicate& p) {
        predicate = p;
        return *this;
    }
    FetchRequest& sortedBy(const QString& key, bool ascending = true) {
        sortDescriptors.push_back({key, ascending});
        return *this;
    }
};
