/*
 * Keeps a season popup filled and remembers the user's choice in the user defaults. fillSeasons
 * puts the names in, writeStored records the popup index with the season's ID, and readStored
 * followed by reselectStored brings the choice back on a later visit. Popup index 0 is always the
 * placeholder, so the season at list position i sits at popup index i + 1; indexOfSeasonID and
 * reselectStored both count that way.
 */
#include "SeasonChooser.h"

#include "AppState.h"
#include "UserDefaults.h"

#include <climits>

namespace {

const QString saveSeasonKey = QStringLiteral("SaveSeason");
const QString seasonKey = QStringLiteral("Season");
const QString seasonIDKey = QStringLiteral("SeasonID");

} // namespace

SeasonChooser::SeasonChooser(QComboBox* popup, const QString& placeholder)
    : PopupChoice(popup, placeholder) {}

void SeasonChooser::fillSeasons(const std::vector<SeasonPtr>& seasons) {
    fill(seasons, [](const Season& season) { return season.name; });
}

void SeasonChooser::fillSeasons() {
    fillSeasons(loadedSeasons);
}

// Each key that is stored overrides the matching default, and a key never written leaves the
// default. SeasonID stays unset when absent, which reselectStored tells apart from a stored empty
// ID.
SeasonChooser::Stored SeasonChooser::readStored(const Stored& defaults) {
    Stored stored = defaults;
    UserDefaults::readInto(stored.saveSeason, UserDefaults::storedInteger(saveSeasonKey));
    UserDefaults::readInto(stored.index, UserDefaults::storedInteger(seasonKey));
    if (UserDefaults::contains(seasonIDKey))
        stored.seasonID = UserDefaults::string(seasonIDKey);
    return stored;
}

void SeasonChooser::writeStored(qint64 index) const {
    // An index too large for int becomes -1 before at() resolves it, so it can never wrap into a
    // valid popup position.
    writeStored(index, at(index > INT_MAX ? -1 : static_cast<int>(index)));
}

void SeasonChooser::writeStored(qint64 index, const SeasonPtr& season) {
    UserDefaults::setInteger(seasonKey, index);
    // Index 0 is the placeholder and is stored as an empty ID. A null season leaves the ID already
    // stored untouched.
    if (index == 0)
        UserDefaults::setObject(seasonIDKey, QString());
    else if (season)
        UserDefaults::setObject(seasonIDKey, season->ID);
}

int SeasonChooser::indexOfSeasonID(const QString& seasonID) const {
    // An empty ID means no season, which is the placeholder at 0.
    if (seasonID.isEmpty())
        return 0;
    for (size_t i = 0; i < records().size(); ++i)
        if (records()[i] && records()[i]->ID == seasonID)
            return static_cast<int>(i) + 1;
    return 0;
}

SeasonPtr SeasonChooser::selectSeasonWithID(const QString& seasonID) {
    const int index = indexOfSeasonID(seasonID);
    popup()->setCurrentIndex(index);
    return at(index);
}

SeasonPtr SeasonChooser::reselectStored(Stored& stored) {
    const auto count = static_cast<qint64>(records().size());
    if (stored.seasonID) {
        // The ID survives a rename that reorders the seasons; a position would name another season.
        stored.index = indexOfSeasonID(*stored.seasonID);
        stored.seasonID.reset();
        UserDefaults::setInteger(seasonKey, stored.index);
    } else if (stored.index > count) {
        // count - 1, not count: a stored index past the list is lowered one further than the last season.
        stored.index = count - 1;
    }
    // Any SaveSeason value other than 1 means the choice is not brought back, even after the
    // stored ID has rewritten the index above.
    if (stored.saveSeason != 1) {
        popup()->setCurrentIndex(0);
        return nullptr;
    }
    // A negative stored index selects the placeholder rather than an invalid popup item.
    const int index = stored.index > 0 ? static_cast<int>(stored.index) : 0;
    popup()->setCurrentIndex(index);
    return at(index);
}
