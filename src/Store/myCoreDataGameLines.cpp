// Keeping a game's hitting and pitching lines in agreement with the game when the Schedule page gives
// it a new date or a new number: the stored rows are found by "game_id" (an indexed key, so the cost
// follows the lines of the game, not the whole entity), and the loaded records follow.
#include "LineRows.h"
#include "TakenRecords.h"
#include "myCoreData.h"

#include <optional>

namespace {

const QString kGameIDKey = QStringLiteral("game_id");
const QString kDateKey = QStringLiteral("date");
const QString kGameNumberKey = QStringLiteral("game_number");

// Lines of no game carry "Undefined": they are not one game's lines, whatever asks for them.
bool namesAGame(const QString& gameID) {
    return !gameID.isEmpty() && gameID != kUndefined;
}

RowList storedLinesOfGame(const QString& entityName, const QString& gameID, const QString& operationName) {
    return fetchedRowsOrReport(FetchRequest(entityName).where(keyEquals(kGameIDKey, gameID)), operationName)
        .value_or(RowList{});
}

// A season's renumbering visits every line, so the attribute is found by position, not by name.
void setNumberIfDifferent(ManagedObject& row, int numberIndex, qint64 number) {
    const QVariant& stored = row.valueAt(numberIndex);
    if (!stored.isValid() || stored.toLongLong() != number)
        row.setValueAt(numberIndex, number);
}

// Applies the change to every loaded hitting and pitching record, of every page's lists.
template <class Change> void changeLoadedLines(const Change& change) {
    for (auto* lines : {&loadedHitterGames, &validationHitterGames})
        for (const HitterGamePtr& line : *lines)
            if (line)
                change(*line);
    for (auto* lines : {&loadedPitcherGames, &validationPitcherGames})
        for (const PitcherGamePtr& line : *lines)
            if (line)
                change(*line);
}

} // namespace

void myCoreData::SetGameLinesDateCD(const QString& gameID, const QDateTime& date) {
    startTiming();
    if (managedContext != nullptr && namesAGame(gameID)) {
        const QString operationName = QStringLiteral("SetGameLinesDateCD(gameID:date:)");
        for (const QString& entity : {kHittingGameEntity, kPitchingGameEntity})
            for (const ManagedObjectPtr& row : storedLinesOfGame(entity, gameID, operationName))
                if (row->dateValue(kDateKey) != date)
                    row->setValue(kDateKey, date);
        changeLoadedLines([&](auto& line) {
            if (line.gameID == gameID)
                line.game_date = date;
        });
    }
    stopTiming(QStringLiteral("SetGameLinesDateCD"));
}

void myCoreData::SetGameLinesNumbersCD(const QHash<QString, qint64>& numberByGameID) {
    startTiming();
    if (managedContext != nullptr) {
        const QString operationName = QStringLiteral("SetGameLinesNumbersCD(_:)");
        for (const QString& entity : {kHittingGameEntity, kPitchingGameEntity}) {
            int numberIndex = -1;
            for (auto game = numberByGameID.cbegin(); game != numberByGameID.cend(); ++game) {
                if (!namesAGame(game.key()))
                    continue;
                for (const ManagedObjectPtr& row : storedLinesOfGame(entity, game.key(), operationName)) {
                    if (numberIndex < 0)
                        numberIndex = row->entity().indexOf(kGameNumberKey);
                    setNumberIfDifferent(*row, numberIndex, game.value());
                }
            }
        }
        // The loaded lists keep a game's lines together, so the last lookup usually serves the next line.
        QString lastGameID;
        std::optional<qint64> lastNumber;
        changeLoadedLines([&](auto& line) {
            if (!namesAGame(line.gameID))
                return;
            if (line.gameID != lastGameID) {
                lastGameID = line.gameID;
                const auto found = numberByGameID.constFind(line.gameID);
                lastNumber = found != numberByGameID.cend() ? std::optional<qint64>(*found) : std::nullopt;
            }
            if (lastNumber)
                line.game_number = *lastNumber;
        });
    }
    stopTiming(QStringLiteral("SetGameLinesNumbersCD"));
}
