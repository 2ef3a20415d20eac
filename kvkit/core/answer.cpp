/*
 * Creates, checks and converts to and from JSON the record that ties an answer document to its
 * case. Reading does not reject bad data, so a caller has to ask isValid() afterwards.
 */
#include "answer.h"

#include "jsonint.h"

namespace {

QString const caseIdKey = QStringLiteral("caseId");
QString const fileNameKey = QStringLiteral("fileName");
QString const versionKey = QStringLiteral("version");

} // namespace

Answer Answer::createAnswer(Case const& c)
{
    Answer answer;
    answer.caseId = c.id;
    answer.fileName = c.answerFileName;
    answer.version = 0;
    return answer;
}

bool Answer::isValid() const
{
    return !caseId.isNull() && !fileName.isEmpty();
}

void Answer::markAsFinal()
{
    version = FinalVersion;
}

bool Answer::isFinal() const
{
    // The version alone is not enough: an answer without a case id or file name is never final.
    return isValid() && version == FinalVersion;
}

Answer Answer::fromJson(QJsonObject const& object)
{
    Answer answer;
    // A missing or malformed id becomes a null QUuid, which isValid() refuses.
    answer.caseId = QUuid(object.value(caseIdKey).toString());
    answer.fileName = object.value(fileNameKey).toString();
    answer.version = readInt(object.value(versionKey), FinalVersion);
    return answer;
}

QJsonObject Answer::toJson() const
{
    return QJsonObject {
        { caseIdKey, caseId.toString() },
        { fileNameKey, fileName },
        { versionKey, version },
    };
}
