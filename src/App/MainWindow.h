#pragma once

#include "AppDelegate.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>

class MenuViewController;
class QAction;
class QLabel;
class QSplitter;

// The one window: a split view with the page menu in item 0 and the current page in item 1.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppDelegate& delegate, QWidget* parent = nullptr);
    ~MainWindow() override;

    QSplitter* splitView() const { return m_splitter; }
    MenuViewController* menuViewController() const { return m_menu; }

    // Shows the window in front of the others, restored if it was minimized: a later launch on
    // the same store asks for it.
    void bringToFront();

    // The launch is complete: the store is open, the launch upgrades ran and the page buttons are
    // enabled. True from the start for a delegate that opens its store on first use.
    bool isStoreReady() const { return m_storeReady; }

    // What the page area says while the store opens: its size in megabytes (10^6 bytes), or no
    // size when there is no store file yet or it is under one megabyte.
    static QString openingText(qint64 fileBytes);
    // What the window says while a quit saves, and once its bound passed.
    static QString quitSavingText(const QString& storeFile);
    // With how far the save is, once it has begun writing.
    static QString quitSavingText(const QString& storeFile, int percent);
    static QString quitRescuingText();

    // The inside the first window takes: 1280x800, less what of it the screen's available area cannot
    // hold with the window's frame (title bar and borders) around it.
    static QSize firstInsideSize(const QRect& available, const QMargins& frame);

signals:
    // Emitted on the main thread once isStoreReady() turned true.
    void storeReady();

protected:
    // Closing the window quits, through the same decision as the quit command.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Watches the window's first showings until its frame is known.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // Before a copy of the store is written while the page stays shown: what File > Save settles; under an
    // open question, where the page goes on, the store's rows alone.
    void settleShownPage(AppDelegate::PageAfterCopy after);
    void showOpening(qint64 fileBytes);
    void showStoreReady();
    void showQuitSaving(const QString& storeFile);
    void showQuitProgress(const QString& storeFile, int percent);
    void showQuitRescuing();
    void showQuitEnded();
    // The first size, before the window manager has framed the window: the frame is guessed.
    void takeFirstSize();
    // Once the frame is known: the window shrinks and moves as far as it must for the frame to lie in
    // the screen's available area.
    void fitFrameToScreen();

    AppDelegate& m_delegate;
    QSplitter* m_splitter;
    MenuViewController* m_menu;
    QLabel* m_openingLabel = nullptr;
    QLabel* m_quitLabel = nullptr;
    QAction* m_saveAction = nullptr;
    bool m_storeReady = true;
    bool m_frameFitted = false;
    QSize m_firstSize;
};
