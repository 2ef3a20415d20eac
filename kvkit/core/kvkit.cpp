#include "kvkit.h"

#include <QFile>

#include <quazip/quazip.h>

#include <QTextCodec>

namespace {

QString readResourceText(QString const& path)
{
    QFile file(path);
    // Reading a file that did not open would put a warning on the debug stream.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray const bytes = file.readAll();
    int const end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

} // namespace

KVKit* KVKit::instance()
{
    static KVKit kit;
    return &kit;
}

void KVKit::init()
{
    QuaZip::setDefaultFileNameCodec("cp866");
}

QString KVKit::getVersion() const
{
    return readResourceText(QStringLiteral(":/KVK_VERSION.txt"));
}

QString getVersion()
{
    return readResourceText(QStringLiteral(":/VERSION.txt"));
}
