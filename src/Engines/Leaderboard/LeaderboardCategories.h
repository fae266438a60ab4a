#pragma once

#include <QString>
#include <array>
#include <vector>

// The statistic columns the leaderboard offers: hitting codes 1 to 22, pitching codes 1 to 23 (0 is
// none). A selection is stored as a mask: code t (1 to 20) is bit t-1, codes 21, 22 and 23 are bits 21,
// 22 and 23; bit 20 belongs to no code.
enum class LeaderKind { Hitters = 0, Pitchers = 1 };

constexpr int kMaxLeaderCategories = 12;
constexpr qint64 kDefaultCategoryMask = 4095; // codes 1 to 12

// The highest code of the kind: 22 for hitters, 23 for pitchers.
int lastCategoryCode(LeaderKind kind);
// The check-box title of the code ("Hits") and its column header ("H"); empty past the kind's codes.
QString categoryTitle(LeaderKind kind, int code);
QString categoryHeader(LeaderKind kind, int code);
// The mask value of a code (0 for code 0 or a code past 23).
qint64 categoryMaskValue(int code);

// One kind's selection: flags by code (position 0 unused) and the chosen codes in ascending order.
struct CategorySelection {
    std::array<bool, 24> flags{};
    std::vector<int> codes;
    qint64 mask() const;
    bool operator==(const CategorySelection& other) const { return flags == other.flags; }
};

// The codes of the kind whose bits the mask holds, the first twelve of them in ascending order; bits
// that belong to no code of the kind are ignored.
CategorySelection decodeCategoryMask(qint64 mask, LeaderKind kind);
// The selection with the code turned on or off; turning on a thirteenth code changes nothing.
CategorySelection toggledCategory(const CategorySelection& selection, LeaderKind kind, int code, bool on);
