#include "MenuViewController.h"

#include "AppState.h"
#include "FreedMemory.h"
#include "Page.h"
#include "PageControls.h"
#include "PageFactory.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString startPageKey = QStringLiteral("StartPage");
const QString lastPageKey = QStringLiteral("LastPage");
// "StartPage" 13 asks for the page shown last.
constexpr qint64 lastPageVisited = 13;
constexpr int startPageDelayMs = 100;

} // namespace

MenuViewController::MenuViewController(QSplitter* splitView, PageMaker pageMaker, QWidget* parent)
    : QWidget(parent), m_splitView(splitView),
      m_pageMaker(pageMaker ? std::move(pageMaker) : PageMaker(makePage)), m_buttons(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("MenuViewController"));
    m_buttons->setExclusive(false);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Quorvantell"), this);
    heading->setObjectName(QStringLiteral("MenuHeading"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addSpacing(8);

    // Created in page-number order, which is also the order Tab walks them.
    settingsButton = makePageButton(1, QStringLiteral("settingsButton"));
    entryButton = makePageButton(2, QStringLiteral("entryButton"));
    seasonsButton = makePageButton(3, QStringLiteral("seasonsButton"));
    teamsButton = makePageButton(4, QStringLiteral("teamsButton"));
    leaderboardButton = makePageButton(5, QStringLiteral("leaderboardButton"));
    gameEditingButton = makePageButton(6, QStringLiteral("gameEditingButton"));
    standingsButton = makePageButton(7, QStringLiteral("standingsButton"));
    scheduleButton = makePageButton(8, QStringLiteral("scheduleButton"));
    dataScalingButton = makePageButton(9, QStringLiteral("dataScalingButton"));
    topFiveButton = makePageButton(10, QStringLiteral("topFiveButton"));
    boxScoreButton = makePageButton(11, QStringLiteral("boxScoreButton"));
    validationButton = makePageButton(12, QStringLiteral("validationButton"));
    for (QAbstractButton* button : m_buttons->buttons())
        layout->addWidget(button);
    m_refusedLabel =
        makeErrorLabel(this, QStringLiteral("pageSwitchRefusedLabel"),
                       QStringLiteral("The Validation search is still running: wait for it to finish."));
    layout->addWidget(m_refusedLabel);
    layout->addStretch();

    connect(m_buttons, &QButtonGroup::buttonClicked, this, &MenuViewController::changeView);
    // The split view keeps it no narrower than its heading and titles need (its minimum size hint).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QPushButton* MenuViewController::makePageButton(int pageNumber, const QString& outlet) {
    auto* button = new QPushButton(pageTitle(pageNumber), this);
    button->setObjectName(outlet);
    // Outside a dialog this only lets Enter press the focused button, as Space does.
    button->setAutoDefault(true);
    button->setMinimumHeight(30);
    m_buttons->addButton(button, pageNumber);
    return button;
}

void MenuViewController::viewDidLoad() {
    buildButtonArray();
    m_numberOfViews = static_cast<int>(buttonArray.size()) - 1;
    buildViewItems();
    QTimer::singleShot(startPageDelayMs, this, &MenuViewController::startPageTimerFired);
}

void MenuViewController::setPagesEnabled(bool enabled) {
    m_pagesEnabled = enabled;
    for (QAbstractButton* button : m_buttons->buttons())
        button->setEnabled(enabled);
    if (enabled && std::exchange(m_startPageDue, false))
        startPageTimerFired();
}

void MenuViewController::startPageTimerFired() {
    // No page may read the store before it is open.
    if (!m_pagesEnabled) {
        m_startPageDue = true;
        return;
    }
    // A modal alert's own event loop would fire the timer too: while the launch still asks something
    // (a store that cannot be opened), no page may load behind it and reach for the store again.
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(startPageDelayMs, this, &MenuViewController::startPageTimerFired);
        return;
    }
    processUserDefaults();
}

void MenuViewController::buildButtonArray() {
    // Position 0 repeats the Settings button, so every fall-back below lands on Settings.
    buttonArray = {settingsButton,    settingsButton,    entryButton,     seasonsButton,  teamsButton,
                   leaderboardButton, gameEditingButton, standingsButton, scheduleButton, dataScalingButton,
                   topFiveButton,     boxScoreButton,    validationButton};
}

void MenuViewController::buildViewItems() {
    // The pages wait, hidden, as children of the menu until they are shown; each is made once.
    std::vector<Page*> controllers;
    for (int pageNumber = firstPageNumber; pageNumber <= lastPageNumber; ++pageNumber) {
        Page* page = m_pageMaker(pageNumber, this);
        page->hide();
        controllers.push_back(page);
    }
    viewItems.clear();
    viewItems.push_back(controllers.front());
    viewItems.insert(viewItems.end(), controllers.begin(), controllers.end());
}

Page* MenuViewController::viewItem(int pageNumber) const {
    if (pageNumber < 0 || pageNumber >= static_cast<int>(viewItems.size()))
        return nullptr;
    return viewItems[pageNumber];
}

Page* MenuViewController::currentPage() const {
    return m_splitView->count() > 1 ? qobject_cast<Page*>(m_splitView->widget(1)) : nullptr;
}

void MenuViewController::processUserDefaults() {
    qint64 entry = 0;
    if (UserDefaults::contains(startPageKey)) {
        const qint64 value = UserDefaults::integer(startPageKey);
        if (value >= 1 && value <= m_numberOfViews) {
            entry = value;
        } else if (value == lastPageVisited && UserDefaults::contains(lastPageKey)) {
            const qint64 lastPage = UserDefaults::integer(lastPageKey);
            if (lastPage >= 0 && lastPage <= m_numberOfViews)
                entry = lastPage;
        }
    }
    QAbstractButton* startButton = buttonArray[static_cast<size_t>(entry)];
    highlightButton(startButton);
    m_previousButton = startButton;
    switchToPage(startButton);
    UserDefaults::setInteger(lastPageKey, tagOf(startButton));
}

void MenuViewController::changeView(QAbstractButton* sender) {
    // The orphan search reads the pages' shared lists; switching would let a page reload them.
    m_refusedLabel->setVisible(orphanSearchRunning);
    if (orphanSearchRunning)
        return;
    switchToPage(sender);
}

int MenuViewController::tagOf(QAbstractButton* button) const {
    return m_buttons->id(button);
}

void MenuViewController::switchToPage(QAbstractButton* sender) {
    const int tag = tagOf(sender);
    if (tag < 0 || tag > m_numberOfViews)
        return;
    swapIntoSplitView(viewItems[static_cast<size_t>(tag)]);
    highlightButton(sender);
    UserDefaults::setInteger(lastPageKey, tag);
}

void MenuViewController::swapIntoSplitView(Page* arriving) {
    // The leaving page saves before the arriving one loads, so it reads what was just saved.
    Page* leaving = currentPage();
    if (leaving != nullptr) {
        leaving->viewWillDisappear();
        // What the leaving page let go of (a season's records above all) goes back to the system.
        returnFreedMemoryInBackground();
    }
    arriving->loadViewIfNeeded();
    arriving->viewWillAppear();
    // A page shown again in its own place stays where it is; the splitter refuses such a swap.
    if (arriving != leaving)
        putIntoSplitView(arriving);
    // The keys go on where the eyes go: a Space left on the menu would switch pages again.
    arriving->takeFocusUnlessInside();
    arriving->viewDidAppear();
}

void MenuViewController::putIntoSplitView(Page* arriving) {
    QWidget* replaced = m_splitView->replaceWidget(1, arriving);
    if (replaced == nullptr)
        return;
    // The splitter lets go of the page it replaced: keep ours, drop the window's first filler.
    if (qobject_cast<Page*>(replaced) != nullptr) {
        replaced->setParent(this);
        replaced->hide();
    } else {
        replaced->deleteLater();
    }
    arriving->show();
    m_splitView->setStretchFactor(1, 1);
}

void MenuViewController::windowWillClose() {
    if (Page* shown = currentPage())
        shown->viewWillDisappear();
}

void MenuViewController::windowStaysOpen() {
    if (Page* shown = currentPage()) {
        shown->viewWillAppear();
        shown->viewDidAppear();
    }
}

void MenuViewController::windowWillSave() {
    if (Page* shown = currentPage())
        shown->prepareForSave();
}

std::optional<std::chrono::steady_clock::time_point> MenuViewController::shownPageHeldEditMoment() const {
    const Page* shown = currentPage();
    return shown ? shown->heldStoreEditMoment() : std::nullopt;
}

void MenuViewController::highlightButton(QAbstractButton* sender) {
    if (m_previousButton == sender)
        return;
    setTitleColor(sender, selectedTitleColor());
    if (m_previousButton == nullptr)
        return;
    setTitleColor(m_previousButton, titleColor());
    m_previousButton = sender;
}

QColor MenuViewController::selectedTitleColor() {
    return QColor(0x00, 0x7a, 0xff);
}

QColor MenuViewController::titleColor() {
    return QColor(Qt::black);
}

void MenuViewController::setTitleColor(QAbstractButton* button, const QColor& color) {
    // Push buttons centre their titles already; only the colour changes.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
}
