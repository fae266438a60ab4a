#pragma once

#include <QString>

// A count with its noun, singular for exactly one: "1 game", "3 games", "0 games".
QString countText(qint64 count, const QString& one, const QString& many);
