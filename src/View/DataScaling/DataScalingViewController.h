#pragma once

#include "BackgroundRun.h"
#include "DataScalingEngine.h"
#include "DataScalingTable.h"
#include "Page.h"
#include "SeasonChooser.h"
#include "SeasonLoad.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Data Scaling page: one team's hitters or pitchers with their totals over the team's lines, and
// the chosen player's counts projected to a number of at-bats or innings the user types. Only a
// snapshot of the store is taken on the main thread; the season's rows are fetched from it and its
// records built, and a team's taken from them and summed, in the background. The sums, rates and
// projection come from DataScalingEngine; the page writes nothing to the store.
class DataScalingViewController : public Page {
    Q_OBJECT
public:
    enum class Mode { Hitting, Pitching };
    // The stages the page moves through (what each enables, clears and shows: updateScalingPageState).
    enum class Stage { SeasonLoaded = 1, NoSeason, TeamChosen, NoTeam, PlayerChosen, NoPlayer };

    explicit DataScalingViewController(QWidget* parent = nullptr);
    ~DataScalingViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // ---- actions ----
    void seasonsPopupButton(int index);
    void teamPopupButton(int index);
    void includePitchersButton();
    void hittingPitchingRadioButtons(int tag);
    // Projects the chosen player's totals to the typed target; a target that cannot be used leaves the
    // totals and says why.
    void scaleTheData();
    void controlTextDidChange();
    void tableViewSelectionDidChange(Mode table);
    void tableViewColumnClicked(Mode table, int column);

    // ---- what the page shows ----
    Mode mode() const { return m_mode; }
    const std::vector<ScalingHitterRow>& hitterRows() const { return m_hitters.rows(); }
    const std::vector<ScalingPitcherRow>& pitcherRows() const { return m_pitchers.rows(); }
    // The player whose totals the value fields show; empty when none is chosen.
    const QString& chosenPlayerID() const { return m_chosenPlayerID; }
    // The season or team load in the background; its results show only while no newer one started.
    BackgroundRun* computation() const { return m_run; }
    // The season's records as this visit loaded them (shared with the other pages showing it); null
    // until loaded.
    const SharedSeasonRecords& seasonRecords() const { return m_season; }

    // ---- stored choices ----
    qint64 UDselectedSeasonIndex = 0;
    qint64 UDsaveSeason = -1;
    qint64 nameFormat = 1;
    qint64 teamNameFormat = 1;

    myCoreData myDatabase;

private:
    // ---- layout ----
    void buildLayout();
    QWidget* buildChoices();
    QWidget* buildValueFields();
    QWidget* buildScaleRow();
    void connectControls();
    std::vector<RowColumn<ScalingHitterRow>> hitterColumns() const;
    std::vector<RowColumn<ScalingPitcherRow>> pitcherColumns() const;

    // ---- season, team and lists ----
    void loadScalingDefaults();
    void fillSeasonPopup();
    void loadSeason(const SeasonPtr& season);
    void loadTeam(const TeamPtr& team);
    void releaseSeason();
    void fillTeamPopup();
    void buildHitterList();
    void emptyPlayerLists();
    void updateScalingPageState(Stage stage);

    // ---- modes and value fields ----
    void showLayout(Mode mode);
    void clearScaleFields();
    // Shows the chosen player's totals and enables the Scale controls when there is a base to scale
    // from; false when the chosen player is no longer listed.
    bool fillScaleFields();
    bool showPlayer(const Player& player, const QStringList& texts, bool hasBase);
    void setFieldTexts(const QStringList& texts);
    void setScaleControlsEnabled(bool enabled);
    void choosePlayer(const QString& playerID);
    void showTargetError(const QString& error);

    Mode m_mode = Mode::Hitting;
    QString m_chosenPlayerID;

    // ---- controls ----
    QComboBox* seasonPopup = nullptr;
    QComboBox* teamPopup = nullptr;
    QRadioButton* hittingRadioButton = nullptr;
    QRadioButton* pitchingRadioButton = nullptr;
    QCheckBox* includePitchersCheckBox = nullptr;
    QLabel* playerTextField = nullptr;
    std::array<QLabel*, 22> labels{};        // label1 to label21, by number; 0 unused
    std::array<QLineEdit*, 22> textFields{}; // TextField1 to TextField21, by number; 0 unused
    QLabel* ABLabel = nullptr;
    QLabel* IPLabel = nullptr;
    QLineEdit* scaleValueTextField = nullptr;
    QPushButton* ScaleButton = nullptr;
    QLabel* scaleItDot = nullptr;
    QLabel* scaleErrorLabel = nullptr;

    std::unique_ptr<SeasonChooser> m_seasons;
    std::unique_ptr<TeamChooser> m_teams;
    DataScalingTable<ScalingHitterRow> m_hitters;
    DataScalingTable<ScalingPitcherRow> m_pitchers;

    BackgroundRun* m_run = nullptr;
    SharedSeasonRecords m_season;
    // The chosen team's players and lines, from m_season; the hitter list is rebuilt from them.
    ScalingTeamRecords m_team;
};
