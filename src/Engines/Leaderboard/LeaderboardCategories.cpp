/*
 * Maps leaderboard category codes to their check-box titles and column headers, and converts
 * between a chosen set of codes and the mask it is stored as. Both tables are indexed by code
 * minus one, and categoryOf is the gate that range-checks a code before any table read. A
 * selection keeps flags and ascending codes together. decodeCategoryMask fills both, and
 * toggledCategory goes through mask() and back through it to keep them in step.
 */
#include "LeaderboardCategories.h"

namespace {

struct Category {
    const char* title;
    const char* header;
};

constexpr std::array<Category, 23> kHitting{
    {{"AB", "AB"},     {"R", "R"},       {"H", "H"},       {"RBI", "RBI"},   {"2B", "2B"}, {"3B", "3B"},
     {"HR", "HR"},     {"BB", "BB"},     {"K", "K"},       {"HBP", "HBP"},   {"E", "E"},   {"DP", "DP"},
     {"SF", "SF"},     {"Sac", "Sac"},   {"SB", "SB"},     {"CS", "CS"},     {"PB", "PB"}, {"G", "G"},
     {"Avg*", "Avg*"}, {"SLG*", "SLG*"}, {"OBP*", "OBP*"}, {"OPS*", "OPS*"}, {"", ""}}};

constexpr std::array<Category, 23> kPitching{
    {{"IP", "IP"},    {"Hits", "H"},    {"BB", "BB"},     {"K", "K"},         {"ER", "ER"},    {"Runs", "R"},
     {"HR", "HR"},    {"WP", "WP"},     {"HBP", "HBP"},   {"E", "E"},         {"Balks", "Bk"}, {"Wins", "W"},
     {"Losses", "L"}, {"Holds", "Hld"}, {"Saves", "Sv"},  {"BS", "BS"},       {"GS", "GS"},    {"CG", "CG"},
     {"Sh", "SH"},    {"G", "G"},       {"ERA*", "ERA*"}, {"WHIP*", "WHIP*"}, {"QS", "QS"}}};

// Gives null for code 0, for negatives and for codes past the kind's last one, so callers turn
// those into empty text.
const Category* categoryOf(LeaderKind kind, int code) {
    if (code < 1 || code > lastCategoryCode(kind))
        return nullptr;
    return &(kind == LeaderKind::Hitters ? kHitting : kPitching)[static_cast<size_t>(code - 1)];
}

} // namespace

int lastCategoryCode(LeaderKind kind) {
    return kind == LeaderKind::Hitters ? 22 : 23;
}

QString categoryTitle(LeaderKind kind, int code) {
    const Category* category = categoryOf(kind, code);
    return category ? QString::fromLatin1(category->title) : QString();
}

QString categoryHeader(LeaderKind kind, int code) {
    const Category* category = categoryOf(kind, code);
    return category ? QString::fromLatin1(category->header) : QString();
}

// Codes 1 to 20 take bits 0 to 19, and codes 21 to 23 skip to bits 21 to 23: code 12 gives 2048
// and code 21 gives 2097152.
qint64 categoryMaskValue(int code) {
    if (code >= 1 && code <= 20)
        return qint64{1} << (code - 1);
    if (code >= 21 && code <= 23)
        return qint64{1} << code;
    return 0;
}

qint64 CategorySelection::mask() const {
    qint64 mask = 0;
    // Position 0 of flags is never read; the loop covers codes 1 to 23.
    for (int code = 1; code < static_cast<int>(flags.size()); ++code)
        if (flags[static_cast<size_t>(code)])
            mask |= categoryMaskValue(code);
    return mask;
}

CategorySelection decodeCategoryMask(qint64 mask, LeaderKind kind) {
    CategorySelection selection;
    for (int code = 1; code <= lastCategoryCode(kind); ++code) {
        // The walk is ascending, so when more than twelve bits are set the lowest twelve codes are
        // kept.
        if (static_cast<int>(selection.codes.size()) == kMaxLeaderCategories)
            break;
        if (mask & categoryMaskValue(code)) {
            selection.flags[static_cast<size_t>(code)] = true;
            selection.codes.push_back(code);
        }
    }
    return selection;
}

CategorySelection toggledCategory(const CategorySelection& selection, LeaderKind kind, int code, bool on) {
    if (code < 1 || code > lastCategoryCode(kind))
        return selection;
    CategorySelection changed = selection;
    changed.flags[static_cast<size_t>(code)] = on;
    // Turning on a code that is not yet chosen while twelve are chosen returns the selection
    // untouched; turning one off, or setting an already chosen one again, goes on through the
    // mask.
    if (on && !selection.flags[static_cast<size_t>(code)] &&
        static_cast<int>(selection.codes.size()) >= kMaxLeaderCategories)
        return selection;
    // Rebuilding from the mask puts the codes back in ascending order and makes flags and codes
    // agree.
    return decodeCategoryMask(changed.mask(), kind);
}
