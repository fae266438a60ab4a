#pragma once

#include "RowTableModel.h"
#include "Standing.h"

// The rows of one standings table. A division table shows team, W, L, Pct, GB and the magic number; the
// wild-card table shows team, W, L, Pct and its own games back, the division leaders in green and the
// wild-card teams in orange. Rows are the engine's shared rows: a reload shows what was written into them
// since (magic numbers).
class StandingsTableModel : public RowTableModel<StandingPtr> {
public:
    enum class Kind { division, wildCard };
    static constexpr int nameColumn = 0;
    static constexpr int gamesBackColumn = 4;
    static constexpr int magicColumn = 5; // division tables only

    StandingsTableModel(Kind kind, QObject* parent = nullptr);

    // By the "TeamNameFormat" preference; takes effect at the next reload.
    void setTeamNameFormat(qint64 format) { teamNameFormat = format; }

    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<RowColumn<StandingPtr>> columnsOf(Kind kind);

    Kind kind;
    qint64 teamNameFormat = 1;
};
