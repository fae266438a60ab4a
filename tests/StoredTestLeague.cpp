#include "StoredTestLeague.h"

#include "myCoreData.h"

void storeTestLeague(const TestLeague& league) {
    globalDatabase.SaveSeasonCD(league.season);
    for (const TeamPtr& team : league.teams)
        globalDatabase.SaveTeamCD(team);
    for (const PlayerPtr& player : league.players)
        globalDatabase.SavePlayerCD(player);
    for (const GamePtr& game : league.games)
        globalDatabase.SaveGameCD(game);
    for (const HitterGamePtr& line : league.hitting)
        globalDatabase.SaveHittingGameCD(line);
    for (const PitcherGamePtr& line : league.pitching)
        globalDatabase.SavePitchingGameCD(line);
    globalDatabase.SaveMyDatabase();
}
