#pragma once

#include <QComboBox>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A popup over a list of records: item 0 is the placeholder ("Season", "Team"), item k + 1 stands for
// entry k of the list that filled it. A choice is always resolved by the item's index into that list,
// never by its title, so two entries with the same title stay two choices and a list replaced elsewhere
// cannot change what an item stands for.
template <typename Record> class PopupChoice {
public:
    using Pointer = std::shared_ptr<Record>;

    PopupChoice(QComboBox* popup, QString placeholder)
        : m_popup(popup), m_placeholder(std::move(placeholder)) {}

    // Replaces the items: the placeholder, then the title of each entry in the list's order; the
    // placeholder is selected and the list kept for resolving.
    void fill(const std::vector<Pointer>& records, const std::function<QString(const Record&)>& titleOf) {
        m_records = records;
        QStringList titles{m_placeholder};
        for (const Pointer& record : m_records)
            titles.append(titleOf(*record));
        m_popup->clear();
        m_popup->addItems(titles);
        m_popup->setCurrentIndex(0);
    }
    // Only the placeholder, and no list.
    void clear() {
        fill({}, [](const Record&) { return QString(); });
    }

    // The entry item `index` stands for; null for the placeholder, -1 and any index past the list.
    Pointer at(int index) const {
        if (index < 1 || index > static_cast<int>(m_records.size()))
            return nullptr;
        return m_records[static_cast<size_t>(index - 1)];
    }
    Pointer chosen() const { return at(m_popup->currentIndex()); }
    // The item that stands for this very record (not an equal one); 0 when it is not listed.
    int indexOf(const Pointer& record) const {
        for (size_t i = 0; i < m_records.size(); ++i)
            if (record && m_records[i] == record)
                return static_cast<int>(i) + 1;
        return 0;
    }
    const std::vector<Pointer>& records() const { return m_records; }
    QComboBox* popup() const { return m_popup; }

private:
    QComboBox* m_popup;
    QString m_placeholder;
    std::vector<Pointer> m_records;
};
