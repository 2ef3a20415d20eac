#include "htmlwriter.h"

#include "savefile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextDocumentWriter>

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
