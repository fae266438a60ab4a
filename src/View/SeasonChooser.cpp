#include "SeasonChooser.h"

#include "AppState.h"
#include "UserDefaults.h"

namespace {

const QString saveSeasonKey = QStringLiteral("SaveSeason");
const QString seasonKey = QStringLiteral("Season");

} // namespace

SeasonChooser::SeasonChooser(QComboBox* popup, const QString& placeholder)
    : PopupChoice(popup, placeholder) {}

void SeasonChooser::fillSeasons(const std::vector<SeasonPtr>& seasons) {
    fill(seasons, [](const Season& season) { return season.name; });
}

void SeasonChooser::fillSeasons() {
    fillSeasons(loadedSeasons);
}

SeasonChooser::Stored SeasonChooser::readStored(const Stored& defaults) {
    Stored stored = defaults;
    UserDefaults::readInto(stored.saveSeason, UserDefaults::storedInteger(saveSeasonKey));
    UserDefaults::readInto(stored.index, UserDefaults::storedInteger(seasonKey));
    return stored;
}

void SeasonChooser::writeStoredIndex(qint64 index) {
    UserDefaults::setInteger(seasonKey, index);
}

SeasonPtr SeasonChooser::reselectStored(Stored& stored) {
    const auto count = static_cast<qint64>(records().size());
    // count - 1, not count: a stored index past the list is lowered one further than the last season.
    if (stored.index > count)
        stored.index = count - 1;
    if (stored.saveSeason != 1) {
        popup()->setCurrentIndex(0);
        return nullptr;
    }
    const int index = stored.index > 0 ? static_cast<int>(stored.index) : 0;
    popup()->setCurrentIndex(index);
    return at(index);
}
