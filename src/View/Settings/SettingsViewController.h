#pragma once

#include "Page.h"
#include "myCoreData.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

// The user's preferences: which leagues and divisions the Entry page offers, how names are written,
// the page shown at launch, the Entry page's first date, the order of game lists and whether pages
// re-select the last season. Kept in the user defaults, from which the other pages read them.
// Check box clicks save everything at once; radio clicks only change the selection, which is saved
// with the next check box click or when the page is left.
class SettingsViewController : public Page {
    Q_OBJECT
public:
    explicit SettingsViewController(QWidget* parent = nullptr);

    void viewDidLoad() override;
    void viewWillDisappear() override;
    void prepareForSave() override;

    void loadSettings();
    void saveSettings();

    // The radio selections: the tag of the chosen radio, 0 for no choice.
    qint64 gameDate = 0;
    qint64 nameFormat = 0;
    qint64 listFormat = 0;
    qint64 teamNameFormat = 0;
    qint64 startPage = 0;

    myCoreData myDatabase;

protected:
    void loadView() override;

private:
    QWidget* buildSeasonMemoryGroup();
    QWidget* buildLeagueGroup();
    QWidget* buildDivisionGroup();
    QWidget* buildPlayerNameGroup();
    QWidget* buildTeamNameGroup();
    QWidget* buildEntryDateGroup();
    QWidget* buildGameListGroup();
    QWidget* buildStartPageGroup();
    QGroupBox* makeGroupBox(const QString& title, const QString& explanation);
    QCheckBox* makeCheckBox(QGroupBox* box, const QString& outlet, const QString& title, bool on);
    QButtonGroup* makeRadioGroup(const QString& name, qint64* selection);
    QRadioButton* makeRadio(QGroupBox* box, QButtonGroup* group, const QString& outlet, const QString& title,
                            int tag, bool on);
    void storeRadioTag(qint64* selection, int tag);

    void loadCheckBox(QCheckBox* box, const QString& key);
    enum class WhenAbsent { TakeFromLayout, KeepSelection };
    enum class ZeroIsNoChoice { No, Yes };
    void loadRadioGroup(QButtonGroup* group, qint64* selection, const QString& key, WhenAbsent whenAbsent,
                        ZeroIsNoChoice zeroIsNoChoice = ZeroIsNoChoice::No);
    static qint64 selectionFromLayout(const QButtonGroup* group);
    static void checkOnlyRadioTagged(QButtonGroup* group, qint64 tag);
    static qint64 stateOf(const QCheckBox* box);

    QCheckBox* SeasonCheckBox = nullptr;
    QCheckBox* ALCheckBox = nullptr;
    QCheckBox* NLCheckBox = nullptr;
    QCheckBox* NegroCheckBox = nullptr;
    QCheckBox* EastCheckBox = nullptr;
    QCheckBox* WestCheckBox = nullptr;
    QCheckBox* CentralCheckBox = nullptr;

    QButtonGroup* nameFormatGroup = nullptr;
    QButtonGroup* teamNameFormatGroup = nullptr;
    QButtonGroup* startPageGroup = nullptr;
    QButtonGroup* dateTypeGroup = nullptr;
    QButtonGroup* listFormatGroup = nullptr;
};
