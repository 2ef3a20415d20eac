#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A tiny Hunspell dictionary ru_RU in `folder`, its files in `encoding` as old dictionaries are.
bool writeDictionary(QString const& folder, QByteArray const& encoding, QStringList const& words);
