#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class Page;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QSplitter;

// The page menu in item 0 of the main window's split view. It creates every page once, keeps them
// for the life of the process and swaps the chosen one into item 1. A page's number is its
// position in buttonArray and viewItems and its button's id (tag) in the button group.
class MenuViewController : public QWidget {
    Q_OBJECT
public:
    using PageMaker = std::function<Page*(int pageNumber, QWidget* parent)>;

    // splitView: the split view whose item 1 shows the pages. makePage builds the page controllers
    // (the program's pages by default; tests hand in their own).
    explicit MenuViewController(QSplitter* splitView, PageMaker pageMaker = {}, QWidget* parent = nullptr);

    // Creates the page controllers and starts the 0.1 s start-page timer. Called once, after the
    // menu sits in item 0 of the split view.
    void viewDidLoad();

    // While the store opens the page buttons are disabled and the start page waits; enabling them
    // shows it if its time has come meanwhile.
    void setPagesEnabled(bool enabled);

    // Shows the start page chosen in the preferences ("StartPage", "LastPage").
    void processUserDefaults();

    // A page button's action: switches to its page unless the orphan search runs.
    void changeView(QAbstractButton* sender);

    // The window is about to close: the shown page is told it disappears, so it keeps what it
    // would keep on a switch before the quit decision looks for unsaved changes.
    void windowWillClose();
    // The close was cancelled: the shown page appears again.
    void windowStaysOpen();
    // File > Save, or any other copy of the store, is about to be written: the shown page stays and
    // hands over what it keeps in memory (prepareForSave).
    void windowWillSave();
    // When the shown page last took a store edit it still holds outside the store; none where it holds
    // none (Page::heldStoreEditMoment).
    std::optional<std::chrono::steady_clock::time_point> shownPageHeldEditMoment() const;

    int numberOfViews() const { return m_numberOfViews; }
    Page* viewItem(int pageNumber) const;
    Page* currentPage() const;
    QAbstractButton* previousButton() const { return m_previousButton; }

    static QColor selectedTitleColor();
    static QColor titleColor();

private:
    void startPageTimerFired();
    QPushButton* makePageButton(int pageNumber, const QString& outlet);
    void buildButtonArray();
    void buildViewItems();
    int tagOf(QAbstractButton* button) const;
    void switchToPage(QAbstractButton* sender);
    void swapIntoSplitView(Page* arriving);
    void putIntoSplitView(Page* arriving);
    void highlightButton(QAbstractButton* sender);
    static void setTitleColor(QAbstractButton* button, const QColor& color);

    // The twelve page buttons (owned by the menu as its children).
    QPushButton* entryButton = nullptr;
    QPushButton* seasonsButton = nullptr;
    QPushButton* teamsButton = nullptr;
    QPushButton* leaderboardButton = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* gameEditingButton = nullptr;
    QPushButton* standingsButton = nullptr;
    QPushButton* scheduleButton = nullptr;
    QPushButton* validationButton = nullptr;
    QPushButton* dataScalingButton = nullptr;
    QPushButton* topFiveButton = nullptr;
    QPushButton* boxScoreButton = nullptr;

    QAbstractButton* m_previousButton = nullptr;
    std::vector<QAbstractButton*> buttonArray;
    int m_numberOfViews = 0;
    std::vector<Page*> viewItems;

    QSplitter* m_splitView;
    PageMaker m_pageMaker;
    QButtonGroup* m_buttons;
    // Says why a page button did nothing: the Validation search still runs.
    QLabel* m_refusedLabel = nullptr;
    bool m_pagesEnabled = true;
    bool m_startPageDue = false; // its timer fired while the pages were disabled
};
