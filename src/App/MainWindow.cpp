#include "MainWindow.h"

#include "GameBookkeeping.h"
#include "MenuViewController.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// The inside the window takes where the screen has room for it.
constexpr QSize kDefaultInside(1280, 800);

} // namespace

MainWindow::MainWindow(AppDelegate& delegate, QWidget* parent)
    : QMainWindow(parent), m_delegate(delegate), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_menu(new MenuViewController(m_splitter)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quorvantell"));
    m_splitter->setObjectName(QStringLiteral("SplitView"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_menu);
    // Item 1 holds only the opening text until the menu swaps the start page in, 0.1 s after it
    // has loaded or once the store is open, whichever comes later.
    auto* pageArea = new QWidget(m_splitter);
    pageArea->setObjectName(QStringLiteral("PagePlaceholder"));
    m_openingLabel = new QLabel(pageArea);
    m_openingLabel->setObjectName(QStringLiteral("StoreOpeningLabel"));
    m_openingLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_openingLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_openingLabel->setFont(font);
    m_openingLabel->hide();
    auto* pageAreaLayout = new QVBoxLayout(pageArea);
    pageAreaLayout->addWidget(m_openingLabel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);
    buildMenus();
    takeFirstSize();
    // The menu is as wide as its titles need; the page takes the rest, and every pixel the window gains.
    const int menuWidth = m_menu->sizeHint().width();
    m_splitter->setSizes({menuWidth, std::max(0, width() - menuWidth - m_splitter->handleWidth())});
    m_menu->viewDidLoad();
    connect(&m_delegate, &AppDelegate::storeOpening, this, &MainWindow::showOpening);
    connect(&m_delegate, &AppDelegate::upgradesFinished, this, &MainWindow::showStoreReady);
    m_quitLabel = new QLabel(this);
    m_quitLabel->setObjectName(QStringLiteral("QuitSavingLabel"));
    statusBar()->addWidget(m_quitLabel, 1);
    statusBar()->hide();
    connect(&m_delegate, &AppDelegate::quitSaving, this, &MainWindow::showQuitSaving);
    connect(&m_delegate, &AppDelegate::quitRescuing, this, &MainWindow::showQuitRescuing);
    connect(&m_delegate, &AppDelegate::quitProgress, this, &MainWindow::showQuitProgress);
    if (m_delegate.isOpeningStore())
        showOpening(m_delegate.openingStoreBytes());
    m_delegate.setShownPageSettler([this](AppDelegate::PageAfterCopy after) { settleShownPage(after); });
    m_delegate.setShownPageHeldEdits([this] { return m_menu->shownPageHeldEditMoment(); });
}

MainWindow::~MainWindow() {
    m_delegate.setShownPageSettler({});
    m_delegate.setShownPageHeldEdits({});
}

void MainWindow::settleShownPage(AppDelegate::PageAfterCopy after) {
    // A question open is a page's action halfway (a record waiting for its home club, a delete for its
    // yes): settling the page would change the lists that action goes on with. The games it marked are
    // settled in the store's rows instead, the page left as it is, and it settles them itself later.
    // Where the process ends right after, no action goes on: the page settles as leaving it would.
    if (after == AppDelegate::PageAfterCopy::GoesOn && QApplication::activeModalWidget() != nullptr) {
        settleMarkedGamesInTheStore();
        return;
    }
    m_menu->windowWillSave();
}

QString MainWindow::openingText(qint64 fileBytes) {
    const qint64 megabytes = (fileBytes + 500'000) / 1'000'000;
    if (megabytes < 1)
        return tr("Opening the store…");
    return tr("Opening %1 MB…").arg(megabytes);
}

void MainWindow::showOpening(qint64 fileBytes) {
    m_storeReady = false;
    m_menu->setPagesEnabled(false);
    m_saveAction->setEnabled(false);
    m_openingLabel->setText(openingText(fileBytes));
    m_openingLabel->show();
}

void MainWindow::showStoreReady() {
    // The label goes with the placeholder when the start page replaces it; until then it is hidden.
    m_openingLabel->hide();
    m_saveAction->setEnabled(true);
    m_storeReady = true;
    m_menu->setPagesEnabled(true);
    emit storeReady();
}

void MainWindow::buildMenus() {
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    QAction* save = fileMenu->addAction(tr("&Save"));
    m_saveAction = save;
    save->setObjectName(QStringLiteral("SaveAction"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] {
        // The games of the lines the shown page changed are settled first, as leaving it would.
        m_menu->windowWillSave();
        m_delegate.saveAction();
    });
    fileMenu->addSeparator();
    QAction* quit = fileMenu->addAction(tr("&Quit"));
    quit->setObjectName(QStringLiteral("QuitAction"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

QSize MainWindow::firstInsideSize(const QRect& available, const QMargins& frame) {
    return kDefaultInside.boundedTo(available.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
}

void MainWindow::takeFirstSize() {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        resize(kDefaultInside);
        return;
    }
    // Until the window manager frames the window, its title bar is guessed at the style's height.
    const QMargins guessedFrame(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0);
    m_firstSize = firstInsideSize(shownOn->availableGeometry(), guessedFrame);
    resize(m_firstSize);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_frameFitted && windowHandle() != nullptr)
        windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The frame is known once the window is on the screen, and only where a window manager frames it.
    if (!m_frameFitted && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed() && !windowHandle()->frameMargins().isNull()) {
        m_frameFitted = true;
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &MainWindow::fitFrameToScreen, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitFrameToScreen() {
    const QScreen* shownOn = screen();
    // A size chosen since, by the user or the window manager, stays.
    if (shownOn == nullptr || windowHandle() == nullptr || isMaximized() || isFullScreen() ||
        size() != m_firstSize)
        return;
    const QRect available = shownOn->availableGeometry();
    const QMargins frame = windowHandle()->frameMargins();
    const QSize inside = size().boundedTo(firstInsideSize(available, frame));
    if (inside != size())
        resize(inside);
    const QSize framed = inside.grownBy(frame);
    const QPoint at = frameGeometry().topLeft();
    const QPoint fitted(std::clamp(at.x(), available.left(),
                                   std::max(available.left(), available.right() + 1 - framed.width())),
                        std::clamp(at.y(), available.top(),
                                   std::max(available.top(), available.bottom() + 1 - framed.height())));
    if (fitted != at)
        move(fitted);
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close asked for while the quit waits for its save: that quit decides.
    if (m_delegate.isQuitting()) {
        event->ignore();
        return;
    }
    // The page leaves the screen with the window: it saves first, then the quit decision runs.
    m_menu->windowWillClose();
    if (m_delegate.applicationShouldTerminate() == AppDelegate::TerminateNow) {
        event->accept();
    } else {
        showQuitEnded();
        m_menu->windowStaysOpen();
        event->ignore();
    }
}

QString MainWindow::quitSavingText(const QString& storeFile) {
    return tr("Saving your changes to %1…").arg(storeFile);
}

QString MainWindow::quitSavingText(const QString& storeFile, int percent) {
    return quitSavingText(storeFile) + QStringLiteral(" %1%").arg(percent);
}

QString MainWindow::quitRescuingText() {
    return tr("The store's folder did not answer: saving your changes to a file on this computer…");
}

// The window stays drawn and says what the quit waits for; nothing in it acts meanwhile.
void MainWindow::showQuitSaving(const QString& storeFile) {
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    m_quitLabel->setText(quitSavingText(storeFile));
    statusBar()->show();
}

void MainWindow::showQuitProgress(const QString& storeFile, int percent) {
    m_quitLabel->setText(quitSavingText(storeFile, percent));
}

void MainWindow::showQuitRescuing() {
    m_quitLabel->setText(quitRescuingText());
    // Drawn before the rescue holds this thread.
    m_quitLabel->repaint();
}

void MainWindow::showQuitEnded() {
    statusBar()->hide();
    m_quitLabel->clear();
    menuBar()->setEnabled(true);
    centralWidget()->setEnabled(true);
}
