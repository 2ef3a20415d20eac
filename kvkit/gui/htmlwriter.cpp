#include "htmlwriter.h"

#include "savefile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextDocumentWriter>

WriteResult writeHTML(QString const& fileName, QTextDocument* document)
{
    if (fileName.isEmpty() || document == nullptr)
        return WriteResult::failed(WriteFailure::Other, fileName);
    // The writer closes its device when done, which a QSaveFile must not be; so the document
    // is formatted in memory first and then saved whole.
    QBuffer buffer;
    QByteArray const format = QFileInfo(fileName).suffix().toLower().toLatin1();
    QTextDocumentWriter writer(&buffer, format);
    if (!writer.write(document))
        return WriteResult::failed(WriteFailure::Other, fileName);
    return saveWhole(fileName, buffer.data());
}
