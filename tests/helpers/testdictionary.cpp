/*
 * Composes the two Hunspell files as text, encodes both with one codec and writes them; an unknown
 * encoding gives false before anything is written.
 */
#include "testdictionary.h"

#include "testfiles.h"

#include <QDir>
#include <QTextCodec>

// A tiny Hunspell dictionary ru_RU in `folder`, its files in `encoding` as old dictionaries are.
bool writeDictionary(QString const& folder, QByteArray const& encoding, QStringList const& words)
{
    QTextCodec* const codec = QTextCodec::codecForName(encoding);
    if (codec == nullptr)
        return false;
    QString const affix = QStringLiteral("SET ") + QString::fromLatin1(encoding)
        + QStringLiteral("\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\n");
    // The .dic format opens with the word count: two words give "2", then each word on its own
    // line.
    QString const list = QString::number(words.size()) + QLatin1Char('\n') + words.join(QLatin1Char('\n'))
        + QLatin1Char('\n');
    return writeFile(QDir(folder).filePath(QStringLiteral("ru_RU.aff")), codec->fromUnicode(affix))
        && writeFile(QDir(folder).filePath(QStringLiteral("ru_RU.dic")), codec->fromUnicode(list));
}
