#pragma once

#include <QWidget>
#include <chrono>
#include <optional>

// One page of the main window. The page menu creates each page once and keeps it for the life of the
// process; it calls these hooks itself as it swaps pages, so every page sees the same order: the
// leaving page's viewWillDisappear(), then, the first time the arriving page is shown, its
// loadView() and viewDidLoad(), then its viewWillAppear() and viewDidAppear(). When the window
// closes, the shown page gets viewWillDisappear() before the quit decision, and viewWillAppear() and
// viewDidAppear() again when the quit is cancelled. Before File > Save the shown page gets
// prepareForSave() and stays shown; so it does before the recovery file, a session's save and the exit
// path's snapshot are written, at a pause of the user's: it must leave the page's fields, focus and
// state as they are.
class Page : public QWidget {
    Q_OBJECT
public:
    // identifier: the page's storyboard identifier ("SettingsID"), used as its object name.
    explicit Page(const QString& identifier, QWidget* parent = nullptr);

    QString identifier() const { return objectName(); }

    // Runs loadView() and viewDidLoad() the first time only.
    void loadViewIfNeeded();

    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    // Work the page keeps in memory that a save must carry (what leaving would settle), written into
    // the store while the page stays shown.
    virtual void prepareForSave() {}
    // When the page last took a store edit it still holds outside the store (one that only leaving it or
    // prepareForSave() writes there); none while it holds none. Such edits are unsaved changes as much as
    // the store's own: the recovery file's pause counts from this moment, and a pause writes them.
    std::optional<std::chrono::steady_clock::time_point> heldStoreEditMoment() const;

    // Gives the keyboard focus to the page's first control in its tab order that takes it from the
    // keyboard, push buttons left out (a Space there could change many records); the page itself
    // when there is none.
    void focusFirstControl();
    // The same, unless the focus is already in the page: after a page switch, where the page's own
    // hooks may have placed it.
    void takeFocusUnlessInside();

protected:
    // A focused control that goes grey or hides would pass the focus on along the window's tab
    // order, out of the page into the menu, where the next Space switches pages: it comes back to
    // the page's first control instead. Tab and Backtab keep their usual way.
    bool focusNextPrevChild(bool next) override;

    // Work that must come before viewDidLoad(), such as filling controls from stored preferences.
    virtual void loadView() {}

    // Whether the page holds store edits that prepareForSave() would write; a page that holds such edits
    // says so here and calls noteHeldStoreEdit() as it takes each.
    virtual bool holdsStoreEdits() const { return false; }
    void noteHeldStoreEdit() { m_heldStoreEditMoment = std::chrono::steady_clock::now(); }

private:
    bool m_viewLoaded = false;
    std::optional<std::chrono::steady_clock::time_point> m_heldStoreEditMoment;
};
