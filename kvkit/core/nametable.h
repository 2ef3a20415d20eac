#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An enumeration's values and their stored texts side by side, first match wins.
struct NameTable {
    QList<int> values;
    QStringList names;

    QString nameOf(int value) const
    {
        int const index = values.indexOf(value);
        return index < 0 ? QString() : names.at(index);
    }

    int valueOf(QString const& name, int fallback) const
    {
        int const index = names.indexOf(name);
        return index < 0 ? fallback : values.at(index);
    }
};
