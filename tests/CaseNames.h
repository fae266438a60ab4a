#pragma once

#include <ostream>
#include <string>

// Failure messages name a table case rather than dumping its bytes. GoogleTest looks the printer up
// beside the case type, so a test file brings it into its own namespace: `using CaseNames::PrintTo;`.
// A case names itself by its `name` or its `label`.
namespace CaseNames {

template <typename Case>
requires requires(const Case& c) {
    std::string(c.name);
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

template <typename Case>
requires requires(const Case& c) {
    std::string(c.label);
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

} // namespace CaseNames
