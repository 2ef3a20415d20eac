#include "recordcheck.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString const missingFile = QStringLiteral("файл не найден");
QString const notAFile = QStringLiteral("это не обычный файл");
QString const unreadableFile = QStringLiteral("файл не читается");
QString const tooLargeFile = QStringLiteral("файл слишком большой (больше %1 МБ)");
QString const brokenJson = QStringLiteral("ошибка JSON (%1): %2");
QString const notAnObject = QStringLiteral("в файле не объект JSON");

QString jsonErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("объект не закрыт");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("нет двоеточия после имени");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("массив не закрыт");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("нет запятой между значениями");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("недопустимое значение");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("файл оборван на числе");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("недопустимое число");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("недопустимая escape-последовательность");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("недопустимый UTF-8 в строке");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("строка не закрыта");
    case QJsonParseError::MissingObject:
        return QStringLiteral("ожидался объект");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("слишком глубокая вложенность");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("документ слишком большой");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("лишние символы после конца документа");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("ошибка разбора");
}

} // namespace

QString fileRefusalText(FileRefusal refusal, qint64 maxSize)
{
    switch (refusal) {
    case FileRefusal::Missing:
        return missingFile;
    case FileRefusal::NotAFile:
        return notAFile;
    case FileRefusal::TooLarge:
        return tooLargeFile.arg(maxSize / (1024 * 1024));
    case FileRefusal::Unreadable:
        return unreadableFile;
    case FileRefusal::None:
        break;
    }
    return QString();
}

QByteArray readFileForCheck(QString const& path, qint64 maxSize, QString& problem)
{
    // A device or a pipe would be read without end or block the program.
    FileRefusal refusal = FileRefusal::None;
    QByteArray bytes = readBoundedFile(path, maxSize, refusal);
    if (bytes.isNull())
        problem = fileRefusalText(refusal, maxSize);
    return bytes;
}

QByteArray readFileForCheck(QFileInfo const& info, qint64 maxSize, QString& problem)
{
    return readFileForCheck(info.filePath(), maxSize, problem);
}

bool readRecordForCheck(QString const& path, QJsonObject& object, QString& problem)
{
    QByteArray const bytes = readFileForCheck(path, MaxRecordFileSize, problem);
    return !bytes.isNull() && parseRecordForCheck(bytes, object, problem);
}

bool readRecordForCheck(QFileInfo const& file, QJsonObject& object, QString& problem)
{
    return readRecordForCheck(file.filePath(), object, problem);
}

bool parseRecordForCheck(QByteArray const& bytes, QJsonObject& object, QString& problem)
{
    QJsonParseError error {};
    QJsonDocument const document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = brokenJson.arg(lineAndColumn(bytes, error.offset), jsonErrorText(error.error));
        return false;
    }
    if (!document.isObject()) {
        problem = notAnObject;
        return false;
    }
    object = document.object();
    return true;
}

QString lineAndColumn(QByteArray const& bytes, int offset)
{
    int const end = qBound(0, offset, bytes.size());
    int const lineStart = end == 0 ? 0 : bytes.lastIndexOf('\n', end - 1) + 1;
    int const line = bytes.left(lineStart).count('\n') + 1;
    // Columns count characters, not bytes: the line may hold Cyrillic text.
    int const column = QString::fromUtf8(bytes.mid(lineStart, end - lineStart)).size() + 1;
    return QStringLiteral("строка %1, столбец %2").arg(line).arg(column);
}
