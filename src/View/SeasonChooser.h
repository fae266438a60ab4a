#pragma once

#include "PopupChoice.h"
#include "Season.h"

// The season popup every page that chooses a season shares: filled with the placeholder "Season" and the
// seasons' names, resolved by popup index (0 is no season), and set back to the stored season when the
// "SaveSeason" preference asks for it.
class SeasonChooser : public PopupChoice<Season> {
public:
    explicit SeasonChooser(QComboBox* popup, const QString& placeholder = QStringLiteral("Season"));

    // The placeholder, then the seasons' names in the list's order (by default the loaded seasons).
    void fillSeasons(const std::vector<SeasonPtr>& seasons);
    void fillSeasons();

    // The preferences that bring the last season back: "SaveSeason" (1: bring it back) and "Season" (the
    // popup index chosen last). readStored() takes each one that is stored as a number over `defaults`.
    struct Stored {
        qint64 saveSeason = 0;
        qint64 index = 0;
    };
    static Stored readStored(const Stored& defaults);
    static void writeStoredIndex(qint64 index);

    // After fillSeasons(): with saveSeason 1, selects the stored popup index and returns the season it
    // stands for (null for the placeholder); otherwise selects the placeholder and returns null. An index
    // past the list is first lowered to one below the number of seasons, as the pages always did, and the
    // lowered index is written back into `stored`; an index below 0 selects the placeholder.
    SeasonPtr reselectStored(Stored& stored);
};
