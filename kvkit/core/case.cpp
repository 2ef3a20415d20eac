/*
 * Converts an exercise to and from a JSON object, with the key constants below shared by both
 * directions. Each picture becomes a nested object through CaseImage's own conversion. Reading
 * reports no errors: absent or non-text document names become empty strings, which missingData()
 * then shows.
 */
#include "case.h"

namespace {

QString const idKey = QStringLiteral("id");
QString const nameKey = QStringLiteral("name");
QString const questionFileNameKey = QStringLiteral("questionFileName");
QString const answerFileNameKey = QStringLiteral("answerFileName");
QString const questionImageKey = QStringLiteral("questionImage");
QString const answerImageKey = QStringLiteral("answerImage");

void readImage(QJsonObject const& object, QString const& key, CaseImage& image)
{
    // Without the key `image` keeps what it held, which for fromJson() is a new Case's default
    // picture.
    if (object.contains(key))
        image = CaseImage::fromJson(object.value(key).toObject());
}

void writeImage(QJsonObject& object, QString const& key, CaseImage const& image)
{
    // Without a file name the alignment and size are dropped too, so they do not survive saving
    // and loading.
    if (!image.fileName.isEmpty())
        object.insert(key, image.toJson());
}

} // namespace

Case Case::createCase()
{
    Case c;
    c.id = QUuid::createUuid();
    return c;
}

bool Case::missingData() const
{
    return questionFileName.isEmpty() || answerFileName.isEmpty();
}

Case Case::fromJson(QJsonObject const& object)
{
    Case c;
    // Text that is no UUID gives a null id; only createCase() makes a fresh one.
    c.id = QUuid(object.value(idKey).toString());
    c.name = object.value(nameKey).toString();
    c.questionFileName = object.value(questionFileNameKey).toString();
    c.answerFileName = object.value(answerFileNameKey).toString();
    readImage(object, questionImageKey, c.questionImage);
    readImage(object, answerImageKey, c.answerImage);
    return c;
}

QJsonObject Case::toJson() const
{
    QJsonObject object {
        { idKey, id.toString() },
        { nameKey, name },
        { questionFileNameKey, questionFileName },
        { answerFileNameKey, answerFileName },
    };
    writeImage(object, questionImageKey, questionImage);
    writeImage(object, answerImageKey, answerImage);
    return object;
}

QString Case::makeQuestionFileName(QString const& prefix)
{
    return prefix + QStringLiteral(" Вопрос.html");
}

QString Case::makeAnswerFileName(QString const& prefix)
{
    return prefix + QStringLiteral(" Ответ.html");
}
