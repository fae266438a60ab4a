#pragma once

#include "SaveQueue.h"
#include "StoreStack.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The store file as a new launch finds it, read apart from the context the program writes through.
class StoreFileReading {
public:
    // A second, independent context on the file.
    static std::unique_ptr<ManagedObjectContext> open(const QString& file) {
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), file, &error);
        EXPECT_NE(context, nullptr) << error.description.toStdString();
        return context;
    }

    // The rows the file holds now, read by a second context; optionally only those whose key equals the
    // value.
    std::vector<ManagedObjectPtr> rowsInFile(const QString& file, const QString& entity,
                                             const QString& key = {}, const QVariant& value = {}) const {
        auto context = open(file);
        if (!context)
            return {};
        FetchRequest request(entity);
        if (!key.isEmpty())
            request.where(keyEquals(key, value));
        auto rows = context->fetch(request);
        m_contexts.push_back(std::move(context));
        return rows;
    }

    // A digest of the file as the saves asked for so far left it.
    static QByteArray digestOf(const QString& file) {
        SaveQueue::waitForAll();
        QFile opened(file);
        EXPECT_TRUE(opened.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(opened.readAll(), QCryptographicHash::Sha256);
    }

    void closeFileContexts() { m_contexts.clear(); }

private:
    // Kept open while the test reads the rows they fetched.
    mutable std::vector<std::unique_ptr<ManagedObjectContext>> m_contexts;
};
