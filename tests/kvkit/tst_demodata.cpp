// The demo training that scripts/run lays out: every section opens, and every document,
// picture, groups file and settings file it relies on is there and reads.
#include "group.h"
#include "htmlfile.h"
#include "section.h"
#include "testfiles.h"
#include "trainingsettings.h"
#include "validators.h"

#include "workingfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextCodec>
#include <QTextDocument>

namespace {

QString demoPath(QString const& relative)
{
    return QDir(QStringLiteral(KVK_DEMO_DIR)).filePath(relative);
}

QList<Section> demoSections()
{
    return Section::findAll(demoPath(QStringLiteral("sections")));
}

// Empty when the document reads well; otherwise what is wrong with it.
QString documentFault(QString const& path)
{
    // With nullptr as the default, a document whose encoding cannot be detected gives null rather
    // than a fallback codec, so a missing declaration is told apart from a declared one.
    QTextCodec* declared = QTextCodec::codecForHtml(fileBytes(path), nullptr);
    if (!declared || declared->name() != "UTF-8")
        return QStringLiteral("declares no UTF-8 charset: ") + path;
    QString const html = readHTML(path);
    if (html.isEmpty())
        return QStringLiteral("does not read: ") + path;
    QTextDocument document;
    document.setHtml(html);
    QString const text = document.toPlainText();
    // Four Cyrillic letters in a row are asked for, so "Тест" passes and a lone "Это" does not.
    // The replacement character marks bytes that could not be decoded, and one of them is enough
    // to reject the document.
    if (!text.contains(QRegularExpression(QStringLiteral("[а-яА-Я]{4}")))
        || text.contains(QChar::ReplacementCharacter))
        return QStringLiteral("holds no readable Russian text: ") + path;
    return QString();
}

QString pictureFault(QDir const& dir, CaseImage const& image)
{
    // A case may go without a picture: an empty file name is no fault.
    if (image.fileName.isEmpty())
        return QString();
    QString const path = dir.filePath(image.fileName);
    if (QImage(path).isNull())
        return QStringLiteral("picture does not load: ") + path;
    // This is the display size stored with the case, not the size of the loaded picture, so a
    // picture that loads well can still fail here.
    if (image.width <= 0 || image.height <= 0)
        return QStringLiteral("picture has no size to be shown at: ") + path;
    return QString();
}

// Counts the files on disk without going through Section, which gives everySectionFileOpens() an
// independent number to compare with. next() has to be called in the loop, as it is what moves the
// iterator on.
int sectionFilesUnder(QString const& folder)
{
    int count = 0;
    QDirIterator files(folder, { QStringLiteral("*.kvs") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

} // namespace

// Checks the demo data itself rather than a class. The tests that look at one section at a time
// share the rows built by sectionHoldsThreeToFiveCompleteCases_data(), one row per section found,
// so a failure names its section. The tests about the training as a whole load the sections
// themselves.
class TestDemoData : public QObject {
    Q_OBJECT

private slots:
    void everySectionFileOpens();
    void sectionHoldsThreeToFiveCompleteCases_data();
    void sectionHoldsThreeToFiveCompleteCases();
    void everyNamedDocumentAndPictureReads_data();
    void everyNamedDocumentAndPictureReads();
    void newCaseNamesDoNotCollideWithDemoDocuments_data();
    void newCaseNamesDoNotCollideWithDemoDocuments();
    void idsAreUniqueAcrossTheTraining();
    void demoShowsEveryKindOfSectionAndPicture();
    void groupsFileHoldsTwoGroupsOfLearners();
    void settingsPointIntoTheWorkingFolder_data();
    void settingsPointIntoTheWorkingFolder();
};

void TestDemoData::everySectionFileOpens()
{
    QString const folder = demoPath(QStringLiteral("sections"));
    // The lower bound keeps the comparison below from passing as 0 == 0 when the folder is missing
    // or empty.
    QVERIFY(sectionFilesUnder(folder) >= 3);
    QCOMPARE(demoSections().size(), sectionFilesUnder(folder));
}

void TestDemoData::sectionHoldsThreeToFiveCompleteCases_data()
{
    QTest::addColumn<Section>("section");
    for (Section const& section : demoSections())
        QTest::newRow(qPrintable(section.name)) << section;
}

void TestDemoData::sectionHoldsThreeToFiveCompleteCases()
{
    QFETCH(Section, section);
    QVERIFY(!section.description.isEmpty());
    QVERIFY(section.cases.size() >= 3 && section.cases.size() <= 5);
    for (Case const& item : section.cases) {
        // The question's file name is the message because the case's own name may be the very
        // thing that is empty.
        QVERIFY2(!item.name.isEmpty() && !item.missingData(), qPrintable(item.questionFileName));
    }
}

void TestDemoData::everyNamedDocumentAndPictureReads_data()
{
    sectionHoldsThreeToFiveCompleteCases_data();
}

void TestDemoData::everyNamedDocumentAndPictureReads()
{
    QFETCH(Section, section);
    QDir const dir = section.dir();
    // Faults are gathered instead of stopping at the first, so one run lists all the broken files
    // of a section. Each case adds four entries: three cases and a total document give 13.
    QStringList faults;
    for (Case const& item : section.cases) {
        faults << documentFault(dir.filePath(item.questionFileName))
               << documentFault(dir.filePath(item.answerFileName)) << pictureFault(dir, item.questionImage)
               << pictureFault(dir, item.answerImage);
    }
    if (!section.totalFileName.isEmpty())
        faults << documentFault(dir.filePath(section.totalFileName));
    // Good documents and pictures left empty strings behind; what remains are real faults.
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestDemoData::newCaseNamesDoNotCollideWithDemoDocuments_data()
{
    sectionHoldsThreeToFiveCompleteCases_data();
}

void TestDemoData::newCaseNamesDoNotCollideWithDemoDocuments()
{
    QFETCH(Section, section);
    // The index is read before the prefix is asked for, so the expected name uses the number as it
    // stood then. For a section file "Тема.kvs" with index 4 the prefix must be "Тема Кейс4".
    int const next = section.nextIndex;
    QString const prefix = section.nextCaseFilePrefix();
    QCOMPARE(
        prefix, QFileInfo(section.filePath).baseName() + QStringLiteral(" Кейс") + QString::number(next));
}

void TestDemoData::idsAreUniqueAcrossTheTraining()
{
    // Sections and cases share one set, so an id used by both counts as a duplicate as well. Two
    // sections with three cases each must give 8 distinct ids; one repeated id leaves 7 in the set
    // against a count of 8.
    QSet<QUuid> ids;
    int count = 0;
    for (Section const& section : demoSections()) {
        ids << section.id;
        ++count;
        for (Case const& item : section.cases) {
            QVERIFY(!item.id.isNull());
            ids << item.id;
            ++count;
        }
    }
    QCOMPARE(ids.size(), count);
}

void TestDemoData::demoShowsEveryKindOfSectionAndPicture()
{
    QList<Section> const sections = demoSections();
    bool withTotal = false;
    bool nested = false;
    QSet<QPair<int, int>> placements;
    for (Section const& section : sections) {
        withTotal = withTotal || !section.totalFileName.isEmpty();
        // The slash added to the outer path makes this a test on whole folder names: "sections/ab"
        // is not taken as lying in "sections/a", and a section does not count as nested in itself.
        for (Section const& other : sections)
            nested = nested
                || section.dir().absolutePath().startsWith(other.dir().absolutePath() + QLatin1Char('/'));
        for (Case const& item : section.cases) {
            for (CaseImage const& image : { item.questionImage, item.answerImage }) {
                if (!image.fileName.isEmpty())
                    placements << qMakePair(int(image.horAlign), int(image.vertAlign));
            }
        }
    }
    QVERIFY(withTotal);
    QVERIFY(nested);
    // Six different pairs of horizontal and vertical alignment have to occur, counted over
    // question and answer pictures together; repeated pairs collapse in the set.
    QCOMPARE(placements.size(), 6);
}

void TestDemoData::groupsFileHoldsTwoGroupsOfLearners()
{
    QList<Group> const groups = Group::load(demoPath(QStringLiteral("shared/Groups.json")));
    QCOMPARE(groups.size(), 2);
    for (Group const& group : groups) {
        QVERIFY(group.isValid());
        QVERIFY(group.userNames.size() >= 3);
        // Every learner of the demo must be able to log in: each name becomes a folder.
        for (QString const& name : group.userNames)
            QVERIFY2(isPlainFolderName(name), qPrintable(name));
    }
}

void TestDemoData::settingsPointIntoTheWorkingFolder_data()
{
    // The enum values travel as int, which needs no metatype declaration.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("loginType");
    QTest::addColumn<int>("answerType");
    QTest::addColumn<bool>("withGroups");
    QTest::newRow("default settings use groups and the shared solutions folder")
        << QStringLiteral("Settings.json") << int(OnlyFromGroup) << int(ServerAnswers) << true;
    QTest::newRow("local settings keep answers local and have no groups file")
        << QStringLiteral("Settings-local.json") << int(FirstNameAndSurname) << int(LocalAnswers) << false;
}

void TestDemoData::settingsPointIntoTheWorkingFolder()
{
    QFETCH(QString, fileName);
    QFETCH(int, loginType);
    QFETCH(int, answerType);
    QFETCH(bool, withGroups);
    // scripts/run copies demo/ as the working folder, so relative paths resolve against it.
    CurrentFolder const work(QStringLiteral(KVK_DEMO_DIR));
    QVERIFY(work.isEntered());
    TrainingSettings settings(fileName);
    QVERIFY(settings.read());
    QCOMPARE(int(settings.loginType), loginType);
    QCOMPARE(settings.answerType(), answerType);
    QVERIFY(QFileInfo(settings.sectionsPath).isRelative());
    // Finding as many sections through the relative path from the settings as through the demo
    // path shows that the setting leads to the same data.
    QCOMPARE(Section::findAll(settings.sectionsPath).size(), demoSections().size());
    // Three conditions fold into one flag: a path is set, it is relative, and it names a file as
    // seen from the folder entered above. An empty path gives false, as the local settings expect.
    QCOMPARE(!settings.groupsPath.isEmpty() && QFileInfo(settings.groupsPath).isRelative()
            && QFileInfo(settings.groupsPath).isFile(),
        withGroups);
}

QTEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
