#pragma once

#include <QWidget>

// One page of the main window. The page menu creates each page once and keeps it for the life of the
// process; it calls these hooks itself as it swaps pages, so every page sees the same order: the
// leaving page's viewWillDisappear(), then, the first time the arriving page is shown, its
// loadView() and viewDidLoad(), then its viewWillAppear() and viewDidAppear(). When the window
// closes, the shown page gets viewWillDisappear() before the quit decision, and viewWillAppear() and
// viewDidAppear() again when the quit is cancelled.
class Page : public QWidget {
    Q_OBJECT
public:
    // identifier: the page's storyboard identifier ("SettingsID"), used as its object name.
    explicit Page(const QString& identifier, QWidget* parent = nullptr);

    QString identifier() const { return objectName(); }

    // Runs loadView() and viewDidLoad() the first time only.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}

protected:
    // Work that must come before viewDidLoad(), such as filling controls from stored preferences.
    virtual void loadView() {}

private:
    bool m_viewLoaded = false;
};
