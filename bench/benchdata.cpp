/*
 * Writes sections, learner solutions and settings to disk as input for the benchmark programs.
 * Document text, pictures and the number of answers follow from indices and seeds, so equal
 * arguments give equal amounts of work. The section and solution makers write the documents first
 * and the file that lists them last, and the first failed write ends the run with an empty path or
 * false. What was written before a failure stays on disk. No state is kept between calls.
 */
#include "benchdata.h"

#include "answer.h"
#include "savefile.h"
#include "section.h"
#include "solution.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>

namespace BenchData {

namespace {

// writePicture steps 20 lines down the left edge by 10 pixels, so their starts span 0 to 190 of
// this height.
int const pictureWidth = 320;
int const pictureHeight = 200;

QUuid numberedId(int index)
{
    // The index is padded to 12 decimal digits, which are also valid hex, so index 7 ends in
    // 000000000007 and the text parses as a UUID.
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(index, 12, 10, QLatin1Char('0')));
}

bool writePicture(QString const& path, int seed)
{
    QImage picture(pictureWidth, pictureHeight, QImage::Format_RGB32);
    // 37 shares no factor with 360, so 360 consecutive seeds give different hues: seed 1 gives 37,
    // seed 10 gives 10.
    picture.fill(QColor::fromHsv((seed * 37) % 360, 120, 230));
    QPainter painter(&picture);
    painter.setPen(Qt::darkBlue);
    for (int i = 0; i < 20; ++i)
        painter.drawLine(0, i * 10, pictureWidth, pictureHeight - i * 10 + seed % 7);
    // Painting must be finished before the image is encoded.
    painter.end();
    return picture.save(path, "PNG");
}

} // namespace

bool writeSettings(QString const& folder, QString const& sectionsPath, QString const& solutionsPath)
{
    QJsonObject const object {
        { QStringLiteral("sectionsPath"), sectionsPath },
        { QStringLiteral("solutionsPath"), solutionsPath },
        { QStringLiteral("loginType"), QStringLiteral("Login") },
    };
    return saveWhole(
        QDir(folder).absoluteFilePath(QStringLiteral("Settings.json")), QJsonDocument(object).toJson())
        .ok();
}

// Depends on the seed alone, so two places filled with the same seeds hold byte-identical
// documents.
QByteArray documentHtml(int seed)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    html += QStringLiteral("<h2>Ситуация %1</h2>").arg(seed);
    for (int p = 0; p < 6; ++p)
        html += QStringLiteral("<p>Учитель %1 замечает, что ученики <b>часто</b> отвлекаются на уроке, "
                               "когда объяснение длится дольше десяти минут. Какие приёмы помогут "
                               "удержать внимание класса и не потерять темп урока? Вариант %2.</p>")
                    .arg(seed)
                    .arg(p);
    html
        += QStringLiteral("<ul><li>первый шаг</li><li>второй шаг</li><li>третий шаг</li></ul></body></html>");
    return html.toUtf8();
}

QString makeSection(QString const& folder, QString const& name, int cases)
{
    QDir().mkpath(folder);
    QDir const dir(folder);
    Section section = Section::createSection(dir.absoluteFilePath(name + QStringLiteral(".kvs")));
    section.name = name;
    section.description = QStringLiteral("Раздел для замеров");
    for (int i = 1; i <= cases; ++i) {
        Case c = Case::createCase();
        c.name = QStringLiteral("Кейс %1").arg(i);
        QString const prefix = QStringLiteral("%1 Кейс%2").arg(name).arg(i);
        c.questionFileName = Case::makeQuestionFileName(prefix);
        c.answerFileName = Case::makeAnswerFileName(prefix);
        c.questionImage.fileName = prefix + QStringLiteral(".png");
        c.questionImage.horAlign = Center;
        // The answer's seed is offset by 1000 so that it differs from its question: case 2 uses
        // seeds 2 and 1002.
        if (!saveWhole(dir.absoluteFilePath(c.questionFileName), documentHtml(i))
            || !saveWhole(dir.absoluteFilePath(c.answerFileName), documentHtml(i + 1000))
            || !writePicture(dir.absoluteFilePath(c.questionImage.fileName), i))
            return QString();
        section.cases.append(c);
    }
    // One past the last number used in a case name, so 3 cases leave 4 here.
    section.nextIndex = cases + 1;
    return section.save() ? section.filePath : QString();
}

bool makeSolutions(
    QString const& placeFolder, QString const& user, int count, int answers, int changed, int extraAnswers)
{
    QDir const userDir(QDir(placeFolder).absoluteFilePath(user));
    for (int s = 0; s < count; ++s) {
        QString const name = QStringLiteral("Раздел %1").arg(s + 1);
        if (!userDir.mkpath(name))
            return false;
        Solution solution;
        solution.sectionId = numberedId(s + 1);
        solution.userName = user;
        solution.fileName = name + QStringLiteral(".kvsol");
        solution.dirPath = userDir.absoluteFilePath(name);
        // With answers 3, changed 10 and extraAnswers 1, solutions 0 to 9 hold 4 answers and the
        // rest hold 3.
        int const held = answers + (s < changed ? extraAnswers : 0);
        for (int a = 0; a < held; ++a) {
            Answer answer;
            // Case ids start at 100000 to stay clear of the section ids, which count from 1. They
            // depend only on the answer's position, so the first answers of a solution match those
            // of its partner in another place.
            answer.caseId = numberedId(100000 + a);
            answer.fileName = QStringLiteral("Кейс%1 Ответ ученика.html").arg(a + 1);
            answer.markAsFinal();
            if (!saveWhole(solution.dir().absoluteFilePath(answer.fileName), documentHtml(a)))
                return false;
            solution.answers.append(answer);
        }
        if (!solution.save())
            return false;
    }
    return true;
}

// Targets the same file as writeSettings and builds the whole object anew, so settings already
// there are not merged in.
bool writeSettingsWithGroups(QString const& folder, QString const& sectionsPath, QString const& solutionsPath,
    QString const& groupsPath)
{
    QJsonObject const object {
        { QStringLiteral("sectionsPath"), sectionsPath },
        { QStringLiteral("solutionsPath"), solutionsPath },
        { QStringLiteral("groupsPath"), groupsPath },
        { QStringLiteral("loginType"), QStringLiteral("Login") },
    };
    return saveWhole(
        QDir(folder).absoluteFilePath(QStringLiteral("Settings.json")), QJsonDocument(object).toJson())
        .ok();
}

bool makeLearnerSolutions(
    QString const& placeFolder, QString const& user, QList<Section> const& sections, int seed)
{
    QDir const userDir(QDir(placeFolder).absoluteFilePath(user));
    for (int s = 0; s < sections.size(); ++s) {
        Section const& section = sections.at(s);
        if (!userDir.mkpath(section.name))
            return false;
        Solution solution = Solution::createSolution(section);
        solution.userName = user;
        solution.dirPath = userDir.absoluteFilePath(section.name);
        int const cases = section.cases.size();
        // One section in three is done to the end; the others stop a few cases short.
        int const mix = (seed * 7 + s * 3) % 9;
        // An unfinished section stops one to three cases short, never below zero. For seed 1, s 0
        // and 10 cases, mix is 7 and 10 - 1 - 2 = 7 cases are answered.
        int const answered = mix % 3 == 0 ? cases : std::max(0, cases - 1 - mix / 3);
        // One or two trailing answers stay interim, capped by the number answered. In the same
        // example that is 1 + 7 % 2 = 2, leaving 5 final.
        int const interim = mix % 3 == 0 ? 0 : std::min(answered, 1 + mix % 2);
        for (int a = 0; a < answered; ++a) {
            Answer answer = Answer::createAnswer(section.cases.at(a));
            if (a < answered - interim)
                answer.markAsFinal();
            else
                answer.version = 1 + (seed + a) % 3;
            // Written plainly: a synced write of each of 100,000 documents would take minutes.
            QFile document(solution.dir().absoluteFilePath(answer.fileName));
            QByteArray const html = documentHtml(seed + a);
            if (!document.open(QIODevice::WriteOnly) || document.write(html) != html.size())
                return false;
            solution.answers.append(answer);
        }
        if (!solution.save())
            return false;
    }
    return true;
}

// Sorts its own copy, so the caller's list keeps its order. An empty list gives 0, and an even
// count averages the middle two: 4, 1, 3, 2 gives 2.5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    int const middle = values.size() / 2;
    return values.size() % 2 == 1 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

} // namespace BenchData
