#pragma once

#include "caseimage.h"
#include "kvkit_export.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// One exercise of a section: a title, the question and mentor's answer documents (relative to
// the section folder) and a picture for each of them.
struct KVKIT_EXPORT Case {
    // A default case with a fresh id.
    static Case createCase();

    // True while either document name is empty.
    bool missingData() const;

    static Case fromJson(QJsonObject const& object);
    QJsonObject toJson() const;

    // `prefix` + " Вопрос.html" and `prefix` + " Ответ.html".
    static QString makeQuestionFileName(QString const& prefix);
    static QString makeAnswerFileName(QString const& prefix);

    QUuid id;
    QString name;
    QString questionFileName;
    QString answerFileName;
    CaseImage questionImage;
    CaseImage answerImage;
};
