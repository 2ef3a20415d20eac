#include "qtoptionrows.h"

#include <QStringList>
#include <QTest>

void addQtOptionRows()
{
    QTest::addColumn<QStringList>("qtArguments");
    QTest::newRow("a style and its name")
        << QStringList { QStringLiteral("-style"), QStringLiteral("fusion") };
    // Read as short options, its letters would hold -v and print the version.
    QTest::newRow("right to left, a word whose letters are short options too")
        << QStringList { QStringLiteral("-reverse") };
    QTest::newRow("a style in one word") << QStringList { QStringLiteral("-style=fusion") };
}
