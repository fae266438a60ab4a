#pragma once

#include "HitterGame.h"
#include "PitcherGame.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

// The line form's fields: which line value each holds, and how a typed value is read. Reading is
// strict: a field either holds exactly a value of its kind or it is refused, never read in part.

// Form fields 1 to 17 of a hitting line, in order; field 18 is the game number.
inline constexpr std::array<qint64 HitterGame::*, 17> kHittingFormCounts{
    &HitterGame::ab, &HitterGame::r,   &HitterGame::h,  &HitterGame::rbi, &HitterGame::dou, &HitterGame::tri,
    &HitterGame::hr, &HitterGame::bb,  &HitterGame::so, &HitterGame::e,   &HitterGame::hbp, &HitterGame::dp,
    &HitterGame::sf, &HitterGame::sac, &HitterGame::sb, &HitterGame::cs,  &HitterGame::pb};

// Form fields 2 to 11 of a pitching line; field 1 is the innings, field 20 the game number.
inline constexpr std::array<qint64 PitcherGame::*, 10> kPitchingFormCounts{
    &PitcherGame::h,  &PitcherGame::bb, &PitcherGame::so,  &PitcherGame::er, &PitcherGame::r,
    &PitcherGame::hr, &PitcherGame::wp, &PitcherGame::hbp, &PitcherGame::e,  &PitcherGame::balks};

// The decision boxes of a pitching line: win, loss, hold, save, blown save, game started, complete
// game, shutout.
inline constexpr std::array<qint64 PitcherGame::*, 8> kDecisionFields{
    &PitcherGame::w,  &PitcherGame::l,  &PitcherGame::hld, &PitcherGame::sv,
    &PitcherGame::bs, &PitcherGame::gs, &PitcherGame::cg,  &PitcherGame::sh};

// The bounds of the Entry page, so an edited line holds nothing it could not have been entered with
// and no season sum comes near overflowing: counts and whole innings up to 9,999, game numbers up to
// 99,999.
inline constexpr qint64 kLargestFormCount = 9999;
inline constexpr qint64 kLargestFormGameNumber = 99999;

// A count: a whole number from 0 to 9,999, in the digits 0 to 9 (blanks around it are ignored).
std::optional<qint64> parseCount(const QString& text);

// A game number of one line: a whole number from 1 to 99,999.
std::optional<qint64> parseGameNumber(const QString& text);

// Innings: whole innings up to 9,999, optionally followed by ".0", ".1" or ".2" (thirds; ".2" alone is
// two-thirds of an inning). badThirds tells a text of whole innings and a point whose fraction is anything
// else, such as "6.3" or "6.", which the user is told how to write.
struct InningsReading {
    std::optional<float> innings;
    bool badThirds = false;
};
InningsReading parseInnings(const QString& text);

// The game number of the several-lines form: -1 (as a value) keeps every line's game number, a
// number 1 or more moves them all; anything else is refused (valid false).
struct GameNumberChoice {
    bool valid = false;
    std::optional<qint64> number;
};
GameNumberChoice parseGameNumberChoice(const QString& text);

// The date of the several-lines form that keeps every line's date: 1 January 1900, as a date.
inline const QDate kKeepDate{1900, 1, 1};
