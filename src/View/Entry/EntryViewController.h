#pragma once

#include "EntryEngine.h"
#include "Page.h"
#include "SeasonChooser.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The Entry page: one player's hitting or pitching line for one game goes in here, linked to the game
// of its number, and the player's season totals show beneath. In its player mode the page adds players
// to the chosen team. Which controls are usable at each step is decided by the state table
// (setEntryState); the computations live in EntryEngine. The methods are split by subject into
// EntryViewController*.cpp files.
class EntryViewController : public Page {
    Q_OBJECT
public:
    explicit EntryViewController(QWidget* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void prepareForSave() override;
    // The games of the lines recorded since the last settling get their results (and are saved):
    // before the lists they were recorded with are replaced, when the page is left and before File > Save.
    void settleChangedGames();

    // ---- states and guide dots ----
    void setEntryState(const QString& state);
    void showNextStepDots(const QString& step);
    void hideAllStepDots();
    void enableNewPlayerFields(bool enabled);
    void showGameControlsForSchedule();
    void enableGameControls(bool enabled, bool opponent);
    void enablePlayerChoice(bool enabled);
    void resetScheduledGameChoice();
    void clearPitchingCheckboxes();
    void clearNewPlayerFields();

    // ---- captions, visibility, totals ----
    void showHittingFields(bool hide);
    void showPitchingFields(bool hide);
    void enableHittingFields(bool enabled);
    void enablePitchingFields(bool enabled);
    void enableTotals(bool enabled);
    void enablePitchingCheckboxes(bool enabled);
    void hidePitchingCheckboxes(bool hidden);
    void showTotals(bool hide);
    void fillEntryFields(int firstTag, int lastTag, const QString& text);
    void showHittingTotals(const Hitter& totals);
    void showPitchingTotals(const Pitcher& totals);

    // ---- lists, stored choices, message line ----
    void buildHittersList();
    void buildPitchersList();
    void fillHittersPopup();
    void fillPitchersPopup();
    void loadEntryDefaults();
    void showMessage(const QString& text);

    // ---- season, team and opponent ----
    void seasonsPopupButton(int index);
    void loadSeason(const SeasonPtr& season);
    void detectSeasonSchedule(const QString& seasonID);
    void buildTeamLists();
    void teamPopupButton(int index);
    // index: the team popup's index; the team is entry index - 1 of teamsForPopup.
    void loadTeam(qint64 index);

    // ---- recording ----
    void RecordButtonPressed();
    void recordLine();
    void swapTeamAndOpponent();

    // ---- control actions ----
    void GameEntryCheckboxPressed();
    void PlayerEntryCheckboxPressed();
    void SwapTeamAndOpponentButtonPressed();
    void datePicker();
    void opponentPopupButton(int index);
    // stepperValue: 1 for a step up, 0 for a step down, as the stepper reports its click.
    void gameNumberBump(int stepperValue);
    void handleGameNumberPopup(int index);
    void handleGameDatePopup(int index);
    void hittersPopupButton(int index);
    void pitchersPopupButton(int index);
    void IncludePitchersButton();
    void IncludeInactivePlayersButton();
    void updateSwapButton();
    void buildScheduleLists();
    void fillGameDatePopup();
    void fillGameNumberPopup();

    // ---- new players and decisions ----
    void controlTextDidChange(QObject* sender);
    bool isDuplicatePlayer(const QString& firstName, const QString& lastName) const;
    void AddPlayerButtonPressed();
    // True when the player was added.
    bool addPlayer();
    void WinLossCheckboxes(QAbstractButton* sender);
    void HoldSaveCheckboxes(QAbstractButton* sender);
    void StarterCheckboxes(QAbstractButton* sender);

    // ---- page state ----
    myCoreData myDatabase;
    QString playerID;
    QString opponentID;
    std::vector<TeamPtr> teamsForPopup;
    std::vector<PlayerPtr> hittersForSelectedTeam;
    std::vector<PlayerPtr> pitchersForSelectedTeam;
    std::vector<qint64> leaguesInSeason;
    std::vector<qint64> divisionsInSeason;
    qint64 selectedHitter = 0;
    qint64 selectedPitcher = 0;
    qint64 selectedSeason = 0;
    qint64 selectedTeam = 0;
    qint64 selectedOpponent = 0;
    SeasonChooser::Stored storedSeason{-1, 0}; // "SaveSeason" and the popup index kept in "Season"
    qint64 nameFormat = 1;
    qint64 teamNameFormat = 1;
    QDateTime selectedDate = QDateTime::currentDateTime();
    qint64 selectedGameNumber = 0;
    qint64 dateType = 0;
    qint64 opponentIndex = -1;
    QStringList teamGameNumbers;
    QStringList teamGameDates;
    leagues leagueSettings;
    divisions divisionSettings;
    bool enteringHittingData = false;
    bool enteringPitchingData = false;
    bool seasonHasSchedule = false;

protected:
    // Up and Down in the game-number field step the number, as the stepper does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- layout ----
    QGroupBox* buildSeasonTeamBox();
    QGroupBox* buildGameInformationBox();
    QGroupBox* buildPlayerBox();
    QGroupBox* buildNewPlayerBox();
    QWidget* buildEntryArea();
    QWidget* buildPitchingCheckboxes();
    QGroupBox* buildActionsBox();
    QWidget* buildTotalsArea();
    QWidget* buildGameNumberStepper();
    QLabel* makeDot(const QString& outlet, const QString& tip);
    QLabel* makeLabel(const QString& outlet, const QString& text = QString());
    QComboBox* makePopup(const QString& outlet, const QString& placeholder);
    QCheckBox* makeCheckBox(const QString& outlet, const QString& title);
    void connectControls();
    void connectDecisionBoxes();
    // Return on a box of the pitching line: Record, when it is enabled. True when the key was taken.
    bool recordsOnReturn(QObject* watched, QEvent* event);
    void setTabOrder();

    // ---- state and dot tables (EntryViewControllerStates.cpp) ----
    struct StateStep;
    struct StateRow;
    struct DotRule;
    struct DotRow;
    static const std::vector<StateRow>& stateTable();
    static const StateRow& fallbackStateRow();
    static const std::vector<DotRow>& dotTable();
    void applyStateStep(const StateStep& step);
    bool stateConditionHolds(const StateStep& step) const;
    bool dotRuleHolds(const DotRule& rule) const;
    QLabel* dotLabel(const DotRule& rule) const;

    // ---- helpers ----
    // Focus on the entry field with this tag, its text selected as Tab leaves it, so typing replaces
    // the "0" (or the bad value) instead of adding to it.
    void focusEntryField(int tag);
    std::vector<QCheckBox*> pitchingCheckboxes() const;
    QCheckBox* decisionCheckbox(DecisionBox box) const;
    std::vector<QLabel*> totalsCaptions() const;
    std::vector<QLabel*> totalsValues() const;
    std::vector<QLabel*> pitcherOnlyCaptions() const;
    std::vector<QLabel*> pitcherOnlyValues() const;
    QStringList entryTexts(int lastTag) const;
    void disableBothButtons();
    void emptyPlayerLists();
    // The chosen team's scheduled games leave with it: lists and popups keep only their placeholders.
    void forgetScheduledGames();
    // The teams of the two team popups are of the current season (or there are none).
    bool teamListsBelongToCurrentSeason() const;
    void resetPlayerPopups();
    void showDefaultDate();
    void showSelectedDateInPicker();
    // The page's own change of the line's date; the date picker follows, so it always shows the date a
    // line would get.
    void setSelectedDate(const QDateTime& date);
    void applyDecisionRules(QAbstractButton* sender);
    void warnIfTeamMatchesOpponent();
    void showScheduledGame(qint64 index);
    void clearScheduledGame(qint64 index);
    // The read-only Home team box: shown for a chosen scheduled game, checked when the team is at home.
    void showWhetherTeamIsHome(const GamePtr& game);
    qint64 lineGameNumber() const;
    bool lineIsReady(int lastTag);
    PlayerPtr chosenPlayer(const std::vector<PlayerPtr>& list, qint64 index) const;
    // The chosen hitter or pitcher becomes the player of the line, and his team the current one.
    void showChosenPlayer(const Player& player);
    // Gives a new hitting or pitching line its keys (player, clubs, season, date, a new ID) and the game
    // of its number, made first when it is new; the page then goes on recording. False when the user
    // cancelled the new game's home-team question: there is no game for the line.
    template <typename Line> bool placeLineInGame(Line& line);
    // False only when the user cancelled the new game: nothing is recorded, and the page keeps what was
    // typed and chosen so the line can be recorded later.
    bool recordHittingLine();
    bool recordPitchingLine();
    // False when the line would double what its game already holds and the user declined it.
    bool hittingLineAgreed();
    bool pitchingLineAgreed();
    template <typename Line>
    bool secondLineAgreed(const std::vector<std::shared_ptr<Line>>& lines, const Player& player) const;
    // The name of the loaded player with this ID, by the page's name format.
    QString loadedPlayerName(const QString& id) const;
    QString gameIDForNumber(qint64 gameNumber) const;

    // The scheduled games behind the game-number and game-date popups, in item order after the
    // placeholder: a choice goes straight to its game.
    std::vector<ScheduledGameChoice> scheduledGames;

    // ---- controls (children of the page; tests find them by object name) ----
    std::array<QLineEdit*, 17> TextField{};
    std::array<QLabel*, 17> label{};
    std::array<QLabel*, 17> Totals{};
    std::array<QLabel*, 17> totalsLabel{};
    QCheckBox* winCheckbox = nullptr;
    QCheckBox* lossCheckbox = nullptr;
    QCheckBox* gameStartedCheckbox = nullptr;
    QCheckBox* completeGameCheckbox = nullptr;
    QCheckBox* shutoutCheckbox = nullptr;
    QCheckBox* holdCheckbox = nullptr;
    QCheckBox* saveCheckbox = nullptr;
    QCheckBox* blownSaveCheckbox = nullptr;
    QLabel* avgERATotal = nullptr;
    QLabel* slgWHIPTotal = nullptr;
    QLabel* obpTotal = nullptr;
    QLabel* opsTotal = nullptr;
    QLabel* avgERALabel = nullptr;
    QLabel* slgWHIPLabel = nullptr;
    QLabel* obpLabel = nullptr;
    QLabel* opsLabel = nullptr;
    QLabel* holdsTotal = nullptr;
    QLabel* savesTotal = nullptr;
    QLabel* blownSavesTotal = nullptr;
    QLabel* gamesStartedTotal = nullptr;
    QLabel* completeGamesTotal = nullptr;
    QLabel* shutoutsTotal = nullptr;
    QLabel* qualityStartsTotal = nullptr;
    QLabel* winLossTotal = nullptr;
    QLabel* holdsLabel = nullptr;
    QLabel* savesLabel = nullptr;
    QLabel* blownSavesLabel = nullptr;
    QLabel* gamesStartedLabel = nullptr;
    QLabel* completeGamesLabel = nullptr;
    QLabel* shutoutsLabel = nullptr;
    QLabel* qualityStartsLabel = nullptr;
    QLabel* winLossLabel = nullptr; // caption of the won-lost total, shown with it
    QFrame* dividingLine = nullptr;
    QLabel* playerTextField = nullptr;
    QLineEdit* firstNameTextField = nullptr;
    QLineEdit* lastNameTextField = nullptr;
    QCheckBox* pitcherCheckbox = nullptr;
    QGroupBox* seasonTeamBox = nullptr;
    QGroupBox* gameInformationBox = nullptr;
    QGroupBox* playerBox = nullptr;
    QGroupBox* newPlayerBox = nullptr;
    QGroupBox* actionsBox = nullptr;
    QComboBox* seasonPopup = nullptr;
    std::unique_ptr<SeasonChooser> seasonChooser;
    std::unique_ptr<TeamChooser> teamChooser;
    std::unique_ptr<TeamChooser> opponentChooser;
    QComboBox* teamPopup = nullptr;
    QCheckBox* gameEntryCheckbox = nullptr;
    QCheckBox* playerEntryCheckbox = nullptr;
    QCheckBox* homeTeamCheckbox = nullptr;
    QPushButton* swapTeamAndOpponentButton = nullptr;
    QLineEdit* gameNumberTextField = nullptr;
    QWidget* gameNumberStepper = nullptr;
    QToolButton* gameNumberStepUp = nullptr;
    QToolButton* gameNumberStepDown = nullptr;
    QDateEdit* gameDate = nullptr;
    QComboBox* opponentPopup = nullptr;
    QComboBox* gameNumberPopup = nullptr;
    QComboBox* gameDatePopup = nullptr;
    QLineEdit* opponentTextField = nullptr;
    QCheckBox* includePitchersCheckBox = nullptr;
    QCheckBox* includeInactivePlayersCheckBox = nullptr;
    QComboBox* hittersPopup = nullptr;
    QComboBox* pitchersPopup = nullptr;
    QPushButton* recordButton = nullptr;
    QPushButton* addPlayerButton = nullptr;
    QLabel* opponentWarningLabel = nullptr;
    QLabel* pickASeasonDot = nullptr;
    QLabel* pickATeamDot = nullptr;
    QLabel* pickAHitterDot = nullptr;
    QLabel* pickAPitcherDot = nullptr;
    QLabel* firstNameDot = nullptr;
    QLabel* lastNameDot = nullptr;
    QLabel* pickAGameNumberDot = nullptr;
    QLabel* pickADateDot = nullptr;
    QLabel* pickAnOpponentDot = nullptr;
    QLabel* recordDot = nullptr;
    QLabel* addPlayerDot = nullptr;
};
