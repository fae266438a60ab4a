#pragma once

#include "Page.h"
#include "SeasonChooser.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <QSet>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PageTable;

// The Teams page, the roster editor: the user chooses a season, then one of its teams, and adds,
// changes or deletes that team's players. The methods are split by subject into TeamsViewController*.cpp
// files: the layout here, the lifecycle in ...Lifecycle, the popups and the table in ...Choices, the editing
// in ...Actions.
class TeamsViewController : public Page {
    Q_OBJECT
public:
    explicit TeamsViewController(QWidget* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // ---- actions ----
    // index: the chosen item; 0 is the placeholder.
    void seasonPopupButton(int index);
    void teamPopupButton(int index);
    // Marks a typed change of either name field; any other sender is ignored.
    void controlTextDidChange(QObject* sender);
    void CheckboxClicked(QAbstractButton* sender);
    void addButtonClicked();
    void updateButtonClicked();
    void deleteButtonClicked();

    // ---- table ----
    int numberOfRowsInTableView() const;
    // row: the chosen row or -1; column: the chosen column or -1.
    void tableViewSelectionDidChange(int row, int column);

    // ---- page operations ----
    void loadTeamsDefaults();
    void loadSeason(const SeasonPtr& season);
    void fillTeamPopup();
    void loadPlayersForTeam(const QString& teamID);
    void rememberPlayerFields();
    void resetTeamsPage();
    void clearPlayerFields();
    void setActionButtons(bool update, bool add, bool remove);
    void enablePlayerFields(bool enabled);
    bool comparePlayersByColumn(const PlayerPtr& a, const PlayerPtr& b) const;
    void sortPlayersByColumn();
    void addTeamPlayer();
    void updateTeamPlayer();
    void deleteTeamPlayer();
    QString playerWithWhatGoesWithIt(const Player& player);

    // ---- page state ----
    myCoreData myDatabase;
    QString firstNameValue;
    QString lastNameValue;
    qint64 initialPitcherButtonState = 0;
    qint64 initialActiveButtonState = 0;
    // The table's rows in display order: the very objects of loadedPlayers.
    std::vector<PlayerPtr> playersForSelectedTeam;
    int selectedRowPlayer = -1;
    int selectedColPlayer = -1;
    SeasonChooser::Stored storedSeason{-1, 0}; // "SaveSeason" and the popup index kept in "Season"
    qint64 nameFormat = 1;
    qint64 teamNameFormat = 1;

private:
    // ---- layout ----
    QGroupBox* buildSeasonAndTeamBox();
    QGroupBox* buildPlayerNameBox();
    QGroupBox* buildActionsBox();
    QLineEdit* makeField(const QString& outlet, const QString& placeholder);
    void connectControls();
    void setTabOrder();

    // ---- helpers ----
    void reloadPlayerTable();
    void fillPlayerRow(int row, const Player& player);
    // Forgets the chosen row and any pending change to it, so that Update and Delete can never act on
    // a row of another list.
    void dropRowChoice();
    // The player of the chosen row, or null when the row is not one of the list.
    PlayerPtr selectedPlayer() const;
    void showPlayerInFields(const Player& player);
    bool namesAreRemembered() const;
    // True when another player of the team than `edited` (every player when it is null) has both
    // typed names.
    bool namesAreTakenBesides(const PlayerPtr& edited) const;
    // The checks of the typed names that Add and Update share: a missing name shows its label and
    // takes the focus, a name another player of the team has turns the button off. True when one
    // failed; the names stay in the fields for the user to mend.
    bool nameChecksFail(const PlayerPtr& edited, QPushButton* button);
    bool addChecksFail();
    // After Update and Delete: no row is chosen, the popups lead on, and the focus stays on the page,
    // in the table, rather than leaving with the buttons that were turned off.
    void finishRowAction();
    void removePlayerEverywhere(const PlayerPtr& player);
    void settleGamesOfDeletedPlayer(const QString& playerID, const QString& seasonID,
                                    const QSet<QString>& gameIDs);

    // The team whose players the table shows; null until one is chosen in the team popup.
    TeamPtr chosenTeam;
    // The column whose order the rows stand in, as the table's header marks it; -1 for none. An
    // added or changed player can break that order, and another team's rows have none yet.
    int sortMarkColumn = -1;

    // ---- controls (children of the page; tests find them by object name) ----
    QComboBox* seasonPopup = nullptr;
    QComboBox* teamPopup = nullptr;
    std::unique_ptr<SeasonChooser> seasonChooser;
    std::unique_ptr<TeamChooser> teamChooser;
    QLineEdit* firstNameField = nullptr;
    QLineEdit* lastNameField = nullptr;
    QCheckBox* pitcherCheckBox = nullptr;
    QCheckBox* activeCheckBox = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* updateButton = nullptr;
    QPushButton* deleteButton = nullptr;
    PageTable* playerTable = nullptr;
    QGroupBox* seasonAndTeamBox = nullptr;
    QGroupBox* playerNameBox = nullptr;
    QGroupBox* actionsBox = nullptr;
    QLabel* firstNameErrorLabel = nullptr;
    QLabel* lastNameErrorLabel = nullptr;
    // Why Add or Update is off for the typed names: another player of the team has both.
    QLabel* duplicateNameLabel = nullptr;
    QLabel* updateDot = nullptr;
};
