#include "htmlfile.h"

#include "boundedfile.h"
#include "layoutlimits.h"
#include "savefile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace {

QString documentText(QByteArray const& bytes)
{
    if (bytes.isNull())
        return QString();
    // Without a byte-order mark or a charset declaration the text is taken as UTF-8: Latin-1,
    // the usual fallback, cannot hold the Cyrillic documents of this system.
    QTextCodec* const codec = QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("UTF-8"));
    QString const text = codec->toUnicode(bytes);
    return Qt::mightBeRichText(text) && fitsLayoutLimits(text) ? text : QString();
}

} // namespace

QString readHTML(QString const& fileName)
{
    return documentText(readBoundedFile(fileName, MaxDocumentFileSize));
}

QString readHTML(QDir const& folder, QString const& name)
{
    return documentText(readFileInside(folder, name, MaxDocumentFileSize));
}

bool writeHTML(QString const& fileName, QTextDocument* document)
{
    if (fileName.isEmpty() || document == nullptr)
        return false;
    // The writer closes its device when done, which a QSaveFile must not be; so the document
    // is formatted in memory first and then saved whole.
    QBuffer buffer;
    QByteArray const format = QFileInfo(fileName).suffix().toLower().toLatin1();
    QTextDocumentWriter writer(&buffer, format);
    if (!writer.write(document))
        return false;
    return saveWhole(fileName, buffer.data());
}
