/*
 * Reads a JSON record and, when that fails, words the reason in Russian for whoever has to mend
 * the file. The path runs from readRecordForCheck through the bounded read to parseRecordForCheck;
 * bytes already in hand can enter at that last step. A refused read gets its text from
 * fileRefusalText, a parse error from jsonProblem, which adds the place found by lineAndColumn and
 * a hint where the bytes allow one.
 */
#include "recordcheck.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextCodec>

#include <algorithm>

namespace {

QString const missingFile = QStringLiteral("файл не найден");
QString const notAFile = QStringLiteral("это не обычный файл");
QString const unreadableFile = QStringLiteral("файл не читается");
QString const tooLargeFile = QStringLiteral("файл слишком большой (больше %1 МБ)");
QString const brokenJson = QStringLiteral("ошибка JSON (%1): %2");
QString const notAnObject = QStringLiteral("в файле не объект JSON");
QString const missingComma = QStringLiteral("нет запятой после значения — поставьте «,» после него");
QString const missingColon = QStringLiteral("нет двоеточия после имени — поставьте «:» после имени");
// Escaped twice: the eight backslashes of the last sample print as four, which JSON reads as the
// two that begin a network path.
QString const backslashHint = QStringLiteral(
    "; в строке JSON «\\» начинает escape-последовательность: пишите пути через «/» "
    "(//school-server/training) или удваивайте каждую «\\» («\\\\\\\\school-server\\\\training»)");
QString const notUtf8Hint
    = QStringLiteral("; файл сохранён не в кодировке UTF-8%1 — сохраните его как UTF-8");
QString const likelyWindows1251 = QStringLiteral(" (похоже, в windows-1251)");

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

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsValue(char c)
{
    // Closing brackets, commas and colons are left out, so that a stray one is not taken for a
    // value with a missing separator before it.
    return c == '"' || c == '{' || c == '[' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f'
        || c == 'n';
}

bool isSeparatorError(QJsonParseError::ParseError error)
{
    return error == QJsonParseError::UnterminatedObject || error == QJsonParseError::UnterminatedArray
        || error == QJsonParseError::MissingValueSeparator || error == QJsonParseError::MissingNameSeparator;
}

// Qt's parser reports a missing separator after it has read the first character of the next
// token, often on the next line; the fault lies after the token before it, which is where an
// editor should be pointed. -1 when the error is not a missing separator.
int endOfTokenBeforeMissingSeparator(QByteArray const& bytes, QJsonParseError const& error)
{
    // For `{"a":1 "b":2}` with offset 8, next is 7, the opening quote of "b"; end then steps back
    // over the space to 6, just behind the 1, which lineAndColumn shows as column 7.
    int const next = error.offset - 1;
    // A position at the last byte or beyond, as when the file breaks off, gives -1, and the error
    // keeps its own text, such as the one for an unclosed object.
    if (!isSeparatorError(error.error) || next <= 0 || next >= bytes.size() - 1
        || !startsValue(bytes.at(next)))
        return -1;
    int end = next;
    while (end > 0 && isJsonSpace(bytes.at(end - 1)))
        --end;
    return end;
}

bool isValidUtf8(QByteArray const& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars counts the bytes of a character cut off at the end of the data, which
    // invalidChars alone would let pass.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Windows-1251 puts the Cyrillic letters at 0xC0-0xFF, where in UTF-8 they cannot stand alone.
bool looksLikeWindows1251(QByteArray const& bytes)
{
    // Tells something only about bytes that are not valid UTF-8, which jsonProblem checks first:
    // 0xD0, the lead byte of many Cyrillic letters in UTF-8, would decode here as a letter too.
    // One letter from А to я is enough.
    QString const text = QTextCodec::codecForName("windows-1251")->toUnicode(bytes);
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0410 && c.unicode() <= 0x044F; });
}

// The error's text with the way to mend it where the bytes tell it.
QString jsonProblem(QByteArray const& bytes, QJsonParseError const& error)
{
    int const tokenEnd = endOfTokenBeforeMissingSeparator(bytes, error);
    if (tokenEnd >= 0)
        return brokenJson.arg(lineAndColumn(bytes, tokenEnd),
            error.error == QJsonParseError::MissingNameSeparator ? missingColon : missingComma);
    QString text = jsonErrorText(error.error);
    if (!isValidUtf8(bytes))
        text += notUtf8Hint.arg(looksLikeWindows1251(bytes) ? likelyWindows1251 : QString());
    else if (error.error == QJsonParseError::IllegalEscapeSequence)
        text += backslashHint;
    return brokenJson.arg(lineAndColumn(bytes, error.offset), text);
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
        // Whole mebibytes, rounded down: a limit of 1.5 would show as 1. The other refusals ignore
        // maxSize, so a caller may pass 0 with them.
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
    // Null, not empty, marks a refusal; `problem` is written only then.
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
    // The && keeps refused bytes from the parser, which would overwrite the reason in `problem`.
    // An empty array that is not null does go on and fails as broken JSON.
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
        problem = jsonProblem(bytes, error);
        return false;
    }
    // A top-level array parses without error and ends here. `object` is changed only on full
    // success.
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
