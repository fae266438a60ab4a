#pragma once

#include "PopupChoice.h"
#include "Season.h"

#include <optional>

// The season popup every page that chooses a season shares: filled with the placeholder "Season" and the
// seasons' names, resolved by popup index (0 is no season), and set back to the stored season when the
// "SaveSeason" preference asks for it.
class SeasonChooser : public PopupChoice<Season> {
public:
    explicit SeasonChooser(QComboBox* popup, const QString& placeholder = QStringLiteral("Season"));

    // The placeholder, then the seasons' names in the list's order (by default the loaded seasons).
    void fillSeasons(const std::vector<SeasonPtr>& seasons);
    void fillSeasons();

    // The preferences that bring the last season back: "SaveSeason" (1: bring it back), "Season" (the
    // popup index chosen last) and "SeasonID" (that season's ID, empty for no season; absent in settings
    // older than it). readStored() takes each one that is stored over `defaults`.
    struct Stored {
        Stored(qint64 save = 0, qint64 popupIndex = 0) : saveSeason(save), index(popupIndex) {}
        qint64 saveSeason = 0;
        qint64 index = 0;
        std::optional<QString> seasonID;
    };
    static Stored readStored(const Stored& defaults);
    // Writes "Season" and, when the index stands for a season of the popup (or for none), its "SeasonID";
    // the ID stays as it was for an index the popup cannot resolve.
    void writeStored(qint64 index) const;
    // The same for a page whose index counts in its own list: `season` is the season it stands for.
    static void writeStored(qint64 index, const SeasonPtr& season);

    // After fillSeasons(): a stored ID decides which season the stored index stands for: its position
    // (rewritten into `stored` and into "Season"), or the placeholder when no season has that ID; the ID
    // is then dropped from `stored`, so a later call in the same visit goes by the index. Then,
    // with saveSeason 1, selects the stored popup index and returns the season it stands for (null for the
    // placeholder); otherwise selects the placeholder and returns null. Without an ID, an index past the
    // list is first lowered to one below the number of seasons, as the pages always did, and the lowered
    // index is written back into `stored`; an index below 0 selects the placeholder.
    SeasonPtr reselectStored(Stored& stored);

    // Selects the season with this ID and returns it; the placeholder and null when none has it.
    SeasonPtr selectSeasonWithID(const QString& seasonID);
    // The item of the season with this ID; 0 when none has it.
    int indexOfSeasonID(const QString& seasonID) const;
};
