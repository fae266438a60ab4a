#pragma once

#include <QMainWindow>

class AppDelegate;
class MenuViewController;
class QSplitter;

// The one window: a split view with the page menu in item 0 and the current page in item 1.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppDelegate& delegate, QWidget* parent = nullptr);

    QSplitter* splitView() const { return m_splitter; }
    MenuViewController* menuViewController() const { return m_menu; }

    // Shows the window in front of the others, restored if it was minimized: a later launch on
    // the same store asks for it.
    void bringToFront();

protected:
    // Closing the window quits, through the same decision as the quit command.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();

    AppDelegate& m_delegate;
    QSplitter* m_splitter;
    MenuViewController* m_menu;
};
