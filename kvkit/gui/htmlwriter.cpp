#include "htmlwriter.h"

#include "savefile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextDocumentWriter>

QByteArray formattedDocument(QString const& fileName, QTextDocument* document)
{
    if (fileName.isEmpty() || document == nullptr)
        return QByteArray();
    // The writer closes its device when done, which a QSaveFile must not be; so the document
    // is formatted in memory first and then saved whole.
    QBuffer buffer;
    QByteArray const format = QFileInfo(fileName).suffix().toLower().toLatin1();
    QTextDocumentWriter writer(&buffer, format);
    if (!writer.write(document))
        return QByteArray();
    // An empty document still formats to a non-null result.
    return buffer.data().isNull() ? QByteArray("") : buffer.data();
}

WriteResult writeHTML(QString const& fileName, QTextDocument* document)
{
    QByteArray const bytes = formattedDocument(fileName, document);
    if (bytes.isNull())
        return WriteResult::failed(WriteFailure::Other, fileName);
    return saveWhole(fileName, bytes);
}
