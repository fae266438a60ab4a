#include "MainWindow.h"

#include "AppDelegate.h"
#include "MenuViewController.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QSplitter>

MainWindow::MainWindow(AppDelegate& delegate, QWidget* parent)
    : QMainWindow(parent), m_delegate(delegate), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_menu(new MenuViewController(m_splitter)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quorvantell"));
    m_splitter->setObjectName(QStringLiteral("SplitView"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_menu);
    // Item 1 stays empty until the menu swaps the start page in, 0.1 s after it has loaded.
    auto* pageArea = new QWidget(m_splitter);
    pageArea->setObjectName(QStringLiteral("PagePlaceholder"));
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);
    buildMenus();
    resize(1280, 800);
    m_splitter->setSizes({200, 1080});
    m_menu->viewDidLoad();
}

void MainWindow::buildMenus() {
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    QAction* save = fileMenu->addAction(tr("&Save"));
    save->setObjectName(QStringLiteral("SaveAction"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { m_delegate.saveAction(); });
    fileMenu->addSeparator();
    QAction* quit = fileMenu->addAction(tr("&Quit"));
    quit->setObjectName(QStringLiteral("QuitAction"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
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
    // The page leaves the screen with the window: it saves first, then the quit decision runs.
    m_menu->windowWillClose();
    if (m_delegate.applicationShouldTerminate() == AppDelegate::TerminateNow) {
        m_delegate.applicationWillTerminate();
        event->accept();
    } else {
        m_menu->windowStaysOpen();
        event->ignore();
    }
}
