/*
 * Fills the calling test's data table with Qt command-line options, one argument list per row in a
 * single column, so it must be called from a _data function before that function adds rows.
 */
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
    QTest::newRow("a window title with two dashes, as Qt takes them too")
        << QStringList { QStringLiteral("--qwindowtitle"), QStringLiteral("Окно") };
    // Both options take the next argument as their value, so a reader must step over four words.
    QTest::newRow("a platform plugin's path and a style sheet")
        << QStringList { QStringLiteral("-platformpluginpath"), QStringLiteral("plugins"),
               QStringLiteral("-stylesheet"), QStringLiteral("a.qss") };
}
