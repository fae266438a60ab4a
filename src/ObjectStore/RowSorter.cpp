/*
 * Sorts live objects and taken rows by sort descriptors through one template. The descriptors are
 * resolved to attribute indices, each row's sort values are turned once into SortKeys, and a
 * stable sort orders row positions by comparing keys column by column before the rows are moved
 * into that order. The sortValue overloads are where the two row kinds differ.
 */
#include "RowSorter.h"

#include "AttributeValues.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

struct SortColumn {
    int index;
    AttributeType type;
    bool ascending;
};

// One row's value of one column, in a form that compares without looking at its type again.
struct SortKey {
    bool present = false;
    qint64 integer = 0;
    double real = 0;
    QString text;
};

// An invalid value leaves present false. Boolean shares the integer field with Integer64, and a
// date becomes milliseconds since the epoch, so it also compares as an integer.
SortKey keyOf(const QVariant& value, AttributeType type) {
    SortKey key;
    key.present = value.isValid();
    if (!key.present)
        return key;
    switch (type) {
    case AttributeType::Integer64:
    case AttributeType::Boolean:
        key.integer = value.toLongLong();
        break;
    case AttributeType::Float:
        key.real = value.toDouble();
        break;
    case AttributeType::Date:
        key.integer = value.toDateTime().toMSecsSinceEpoch();
        break;
    case AttributeType::String:
        key.text = value.toString();
        break;
    }
    return key;
}

// The result is a three-way sign. An absent key is below a present one and two absent keys are
// equal. A float NaN is below any number and equal to another NaN, so the order stays consistent
// for the sort.
int compareKeys(const SortKey& left, const SortKey& right, AttributeType type) {
    if (!left.present || !right.present)
        return int(left.present) - int(right.present);
    switch (type) {
    case AttributeType::Integer64:
    case AttributeType::Boolean:
    case AttributeType::Date:
        return left.integer < right.integer ? -1 : (left.integer > right.integer ? 1 : 0);
    case AttributeType::Float:
        if (std::isnan(left.real) || std::isnan(right.real))
            return int(std::isnan(left.real)) - int(std::isnan(right.real));
        return left.real < right.real ? -1 : (left.real > right.real ? 1 : 0);
    case AttributeType::String:
        return QString::compare(left.text, right.text, Qt::CaseSensitive);
    }
    return 0;
}

const QVariant& sortValue(const ManagedObjectPtr& row, int index) {
    return row->valueAt(index);
}

const QVariant& sortValue(const TakenRow& row, int index) {
    return row.values.valueAt(index);
}

template <typename Row>
void sortByDescriptors(std::vector<Row>* rows, const std::vector<SortDescriptor>& descriptors,
                       const EntityDescription& entity) {
    std::vector<SortColumn> columns;
    // Descriptors naming no attribute of the entity are skipped; with none left, or fewer than two
    // rows, the rows stay as they are.
    for (const SortDescriptor& descriptor : descriptors)
        if (const int index = entity.indexOf(descriptor.key); index >= 0)
            columns.push_back({index, entity.attributes()[index].type, descriptor.ascending});
    if (columns.empty() || rows->size() < 2)
        return;

    const std::size_t width = columns.size();
    // Keys are laid out row by row: with two columns, row 3's second key is at 3 * 2 + 1 = 7.
    std::vector<SortKey> keys(rows->size() * width);
    for (std::size_t row = 0; row < rows->size(); ++row)
        for (std::size_t column = 0; column < width; ++column)
            keys[row * width + column] =
                keyOf(sortValue((*rows)[row], columns[column].index), columns[column].type);

    // Positions are sorted, not rows, so each index still finds its keys where keyOf put them.
    std::vector<std::size_t> order(rows->size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t column = 0; column < width; ++column) {
            const int result =
                compareKeys(keys[a * width + column], keys[b * width + column], columns[column].type);
            if (result != 0)
                return columns[column].ascending ? result < 0 : result > 0;
        }
        return false;
    });

    std::vector<Row> sorted;
    sorted.reserve(rows->size());
    for (std::size_t position : order)
        sorted.push_back(std::move((*rows)[position]));
    *rows = std::move(sorted);
}

} // namespace

void sortRows(std::vector<ManagedObjectPtr>* rows, const std::vector<SortDescriptor>& descriptors,
              const EntityDescription& entity) {
    sortByDescriptors(rows, descriptors, entity);
}

void sortRows(std::vector<TakenRow>* rows, const std::vector<SortDescriptor>& descriptors,
              const EntityDescription& entity) {
    sortByDescriptors(rows, descriptors, entity);
}
