// Bad input and faults met by the editor: a folder that cannot be written, a full disk, files
// that are no section or no picture, a name leading out, a copied section, unsaved changes.

#include "documenteditor.h"
#include "editorfixture.h"
#include "editorwindow.h"
#include "settingsplace.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QtEndian>

namespace {

// Default id for sectionJson(), so two files written without an explicit id count as copies of
// each other. The copied-section test relies on that and later checks that the original still has
// this id.
QString const sectionId = QStringLiteral("{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}");

// Builds a section file with one case. The three values go in with a single arg() call, so a
// percent sign in a name is not taken for a placeholder. They are not escaped for JSON: a quote or
// backslash in an argument would break the file. By default the question document is «В.html»; the
// answer document is always «О.html».
QByteArray sectionJson(
    QString const& name, QString const& id = sectionId, QString const& question = QStringLiteral("В.html"))
{
    return QStringLiteral(R"({
    "cases": [ { "id": "{0f6b9a1c-2d3e-4f50-8a9b-1c2d3e4f5a6b}", "name": "Кейс",
                 "questionFileName": "%3", "answerFileName": "О.html" } ],
    "description": "",
    "id": "%2",
    "name": "%1",
    "nextIndex": 1,
    "totalFileName": ""
})")
        .arg(name, id, question)
        .toUtf8();
}

// Content for the documents that a section names. Writing them to disk keeps missing documents
// from adding problems of their own to the one a test looks for.
QByteArray const html = QByteArrayLiteral("<html><body><p>Текст</p></body></html>");

// Returns the rows from top to bottom, so comparing the result with a list checks the order as
// well as the texts.
QStringList listTexts(QWidget* window, char const* list)
{
    QStringList texts;
    auto* widget = Drive::child<QListWidget>(window, list);
    for (int row = 0; row < widget->count(); ++row)
        texts.append(widget->item(row)->text());
    return texts;
}

// Looks up the named document editor first and then "textEdit" inside it, so the inner name has to
// be unique only within that editor and not in the whole window.
QTextEdit* documentEdit(QWidget* window, char const* documentEditor)
{
    return Drive::child<QTextEdit>(Drive::child<DocumentEditor>(window, documentEditor), "textEdit");
}

// The CRC-32 that PNG chunks carry, computed bit by bit with the low bit first. The register
// starts as all ones and is inverted at the end, so empty input gives 0.
quint32 crc32(QByteArray const& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char const byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and flip the upper 24 bits of the register too.
        crc ^= quint8(byte);
        // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied exactly when a one is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out a chunk as PNG defines it: length, type, data, checksum. The length counts the data
// alone, while the checksum covers type and data. The 13 bytes of an IHDR chunk thus give the
// length 00 00 00 0d and 25 bytes in all.
QByteArray pngChunk(QByteArray const& type, QByteArray const& data)
{
    // Four bytes must be there beforehand, because qToBigEndian() writes a quint32 straight into
    // the buffer and does not grow it.
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A PNG that states its size in its header, followed by the start of an image data chunk, which
// is as far as a reader goes to tell the size.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // Width takes bytes 0 to 3 and height bytes 4 to 7, big-endian: 20000 becomes 00 00 4e 20.
    // Bytes 10 to 12 stay zero, which selects the standard compression and filter methods and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // The eight-byte PNG signature comes first. The zeros in IDAT are no valid compressed pixels
    // and no IEND chunk follows, so a reader can learn the size from this file but can never
    // decode a picture.
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray(16, '\0'));
}

} // namespace

// Each test builds its own folder and window, and where a question is expected it queues the
// answer before the action that raises it. Afterwards it checks three things: what the box said,
// what the window still holds and what is on disk. The functions ending in _data supply the rows
// that QFETCH reads in the test of the same name. Only settingsPlace is shared between the tests.
class TestEditorFaults : public QObject {
    Q_OBJECT
    // What the windows remember goes to a folder of the test's own.
    SettingsPlace settingsPlace;

private slots:
    void aFailedSaveSaysWhichFileAndKeepsTheText_data();
    void aFailedSaveSaysWhichFileAndKeepsTheText();
    void sectionFilesThatDoNotOpenAreListedWithTheReason_data();
    void sectionFilesThatDoNotOpenAreListedWithTheReason();
    void sectionFilesThatAreNoRegularFilesAreListedWithoutWaiting_data();
    void sectionFilesThatAreNoRegularFilesAreListedWithoutWaiting();
    void aCopiedSectionIsOfferedAFreshId_data();
    void aCopiedSectionIsOfferedAFreshId();
    void aDocumentTwoCasesShareIsAmongTheProblems();
    void picturesThatCannotBeShownAreRefused_data();
    void picturesThatCannotBeShownAreRefused();
    void aNameLeadingOutOfTheFolderIsNeverWritten();
    void unsavedChangesAreAskedAboutOnClose_data();
    void unsavedChangesAreAskedAboutOnClose();
};

// The two rows break the save in different ways: in one no file can be created at all, in the
// other writing starts with too little room.
void TestEditorFaults::aFailedSaveSaysWhichFileAndKeepsTheText_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("the section folder replaced by a regular file") << false;
    QTest::newRow("a disk that fills while saving") << true;
}

// The section is created and edited while its folder is still good, and the fault is set just
// before saving. The failure therefore has to surface in the save itself and not when the folder
// is opened.
void TestEditorFaults::aFailedSaveSaysWhichFileAndKeepsTheText()
{
    QFETCH(bool, fullDisk);
    EditorPlace place;
    SmallDisk disk(64);
    // Only the full-disk row depends on the mount; the other row goes on without it.
    if (fullDisk && !disk.isMounted())
        QSKIP("a tmpfs cannot be mounted here (needs root), so the disk cannot be filled");
    QString const sections = fullDisk ? disk.path() : place.sectionsPath();
    QString const folder = QDir(sections).absoluteFilePath(QStringLiteral("Раздел"));
    QVERIFY(QDir().mkpath(folder));

    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(sections));
    QVERIFY(window.newSection(QDir(folder).absoluteFilePath(QStringLiteral("Раздел.kvs"))));
    Drive::click(&window, "addCaseButton");
    Drive::typeDocument(&window, "questionEditor", QStringLiteral("Начало вопроса"));
    // The paste is 204,800 characters, one byte each in UTF-8. In the other row the && makes sure
    // the folder is gone before a regular file takes its path; after that nothing can be created
    // beneath that path, not even by root, whom read-only permissions would not stop.
    if (fullDisk) // a pasted text far larger than the disk
        documentEdit(&window, "questionEditor")->insertPlainText(QString(200 * 1024, QLatin1Char('x')));
    else
        QVERIFY(QDir(folder).removeRecursively() && writeFile(folder, "not a folder"));
    // Taken after the paste, so the later comparison covers the full text in both rows.
    QString const question = documentEdit(&window, "questionEditor")->toPlainText();

    // Has to be queued before the action is triggered: the warning is modal, and the call would
    // not return until somebody answered it.
    answerer.answer(QMessageBox::Ok);
    Drive::trigger(&window, "saveAction");
    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Сохранение раздела"));
    // The question document is the file expected to fail, not the section file, so the documents
    // have to be written before the section. Its name is made of the section's name, the case
    // number and the kind of document.
    QString const failed
        = QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QStringLiteral("Раздел Кейс1 Вопрос.html")));
    QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось записать файл «%1».").arg(failed)),
        qPrintable(box.text));
    // An empty set of buttons: the box must not mark any button as the default.
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    // Nothing half written, and the editor still holds the text, unsaved.
    QVERIFY(!QFile::exists(QDir(folder).absoluteFilePath(QStringLiteral("Раздел.kvs"))));
    QCOMPARE(documentEdit(&window, "questionEditor")->toPlainText(), question);
    QVERIFY(window.isWindowModified());
    // Hidden files are listed as well, so a temporary file left behind by the failed write would
    // be noticed. In the other row the path is no longer a folder.
    if (fullDisk)
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The section is still unsaved, so an answer is left ready should the window ask once more.
    // The answerer is declared before the window and therefore outlives it.
    answerer.answer(QMessageBox::Discard);
}

void TestEditorFaults::sectionFilesThatDoNotOpenAreListedWithTheReason_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // The second line has 4 spaces, "id": with its colon (5), a space and the quoted id (40), 50
    // characters in all. Column 51 is thus the place right after the value, where the comma
    // belongs.
    QTest::newRow("a comma missing between two members")
        << QByteArray(
               "{\n    \"id\": \"{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}\"\n    \"name\": \"Раздел\"\n}")
        << QStringLiteral(
               "ошибка JSON (строка 2, столбец 51): нет запятой после значения — поставьте «,» после него");
    // The third line holds only the closing brace, so column 2 is just behind it. The Cyrillic
    // letters before it take two bytes each in UTF-8, so an offset in bytes and one in characters
    // differ here.
    QTest::newRow("a bracket left open after Cyrillic text")
        << QByteArray("{ \"name\": \"Раздел\",\n  \"cases\": [ { \"name\": \"Кейс\" }\n}")
        << QStringLiteral("ошибка JSON (строка 3, столбец 2): массив не закрыт");
    // This is valid JSON, so the refusal has to come from a check of the top-level type and not
    // from the parser. The two rows after it are valid objects that each lack one required value.
    QTest::newRow("an array at the top") << QByteArray("[]") << QStringLiteral("в файле не объект JSON");
    QTest::newRow("no id") << QByteArray("{ \"name\": \"Раздел\" }")
                           << QStringLiteral("у раздела нет идентификатора \"id\" (или это не UUID)");
    QTest::newRow("an empty name") << QByteArray(
        "{ \"id\": \"{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}\", \"name\": \"\" }")
                                   << QStringLiteral("у раздела нет названия \"name\"");
}

// A good section lies beside the bad file to show that one unreadable file neither stops the
// folder from opening nor hides its neighbours.
void TestEditorFaults::sectionFilesThatDoNotOpenAreListedWithTheReason()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    EditorPlace place;
    QVERIFY(writeFile(
        place.sectionPath(QStringLiteral("Хороший/Хороший.kvs")), sectionJson(QStringLiteral("Хороший"))));
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("Плохой/Плохой.kvs")), content));
    EditorWindow window;
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    // The lists show the paths as the system writes them: with backslashes on Windows.
    QCOMPARE(listTexts(&window, "sectionList"),
        QStringList(QDir::toNativeSeparators(QStringLiteral("Хороший (Хороший/Хороший.kvs)"))));
    QStringList const broken = listTexts(&window, "brokenList");
    QCOMPARE(broken.size(), 1);
    // Only the beginning is compared, so the entry may go on after the reason. The path is given
    // relative to the sections folder.
    QVERIFY2(
        broken.first().startsWith(QDir::toNativeSeparators(QStringLiteral("Плохой/Плохой.kvs: ")) + reason),
        qPrintable(broken.first()));
}

void TestEditorFaults::sectionFilesThatAreNoRegularFilesAreListedWithoutWaiting_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<QString>("reason");
    QString const notAFile = QStringLiteral("это не обычный файл");
    // Opening a pipe for reading normally blocks until something opens it for writing, so the kind
    // of file has to be found out before it is opened.
    QTest::newRow("a named pipe is listed, not waited on") << HostileFile::Pipe << notAFile;
    QTest::newRow("a link to a pipe in the folder is listed, not waited on")
        << HostileFile::LinkToPipe << notAFile;
    // The expected reason is where the link leads, not what it leads to, so the check of the
    // location must win over the check for a regular file.
    QTest::newRow("a link to the endless device is listed as leading out")
        << HostileFile::LinkToZero
        << QStringLiteral("файл достижим только по ссылке, ведущей за пределы папки разделов");
    QTest::newRow("a file larger than any section is listed, not read")
        << HostileFile::Oversize << QStringLiteral("файл слишком большой (больше 16 МБ)");
    // An empty reason stands for no entry at all: a folder is not a broken file, even when its
    // name ends like a section file.
    QTest::newRow("a folder named like a section file is searched, not listed")
        << HostileFile::Folder << QString();
}

// The folder opens, its good section is listed, and what stands in another section file's place
// is named in the list of files that do not open.
void TestEditorFaults::sectionFilesThatAreNoRegularFilesAreListedWithoutWaiting()
{
    QFETCH(HostileFile, kind);
    QFETCH(QString, reason);
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    EditorPlace place;
    QVERIFY(writeFile(
        place.sectionPath(QStringLiteral("Хороший/Хороший.kvs")), sectionJson(QStringLiteral("Хороший"))));
    // 16 * 1024 * 1024 is 16,777,216 bytes, the limit that the message for the oversized file
    // names. The two have to change together.
    QVERIFY(makeHostileFile(kind, place.sectionPath(QStringLiteral("Чужой/Чужой.kvs")), 16 * 1024 * 1024,
        sectionJson(QStringLiteral("Чужой"))));
    EditorWindow window;

    // The test sets no time limit of its own: a scan that waited on the pipe would hang in this
    // call.
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));

    QCOMPARE(listTexts(&window, "sectionList"),
        QStringList(QDir::toNativeSeparators(QStringLiteral("Хороший (Хороший/Хороший.kvs)"))));
    QStringList const expected = reason.isEmpty()
        ? QStringList()
        : QStringList(QDir::toNativeSeparators(QStringLiteral("Чужой/Чужой.kvs: ")) + reason);
    QCOMPARE(listTexts(&window, "brokenList"), expected);
}

void TestEditorFaults::aCopiedSectionIsOfferedAFreshId_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the organiser takes the fresh id") << true;
    QTest::newRow("the organiser keeps the id") << false;
}

// Both files carry the default id from sectionJson(). Selecting the copy must raise the question,
// and the answer decides whether the id changes in the window, whether the clash stays among the
// problems and what the files hold in the end.
void TestEditorFaults::aCopiedSectionIsOfferedAFreshId()
{
    QFETCH(bool, accepted);
    EditorPlace place;
    QVERIFY(
        writeFile(place.sectionPath(QStringLiteral("Раздел.kvs")), sectionJson(QStringLiteral("Раздел"))));
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("Копия.kvs")), sectionJson(QStringLiteral("Копия"))));
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("В.html")), html));
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("О.html")), html));

    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    // The list is ordered by name and not by the order of writing: «Копия» comes first, so row 0
    // below selects the copy.
    QCOMPARE(listTexts(&window, "sectionList"),
        QStringList({ QStringLiteral("Копия (Копия.kvs)"), QStringLiteral("Раздел (Раздел.kvs)") }));
    answerer.answer(accepted ? QMessageBox::Yes : QMessageBox::No);
    Drive::selectSection(&window, 0);
    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Одинаковый идентификатор"));
    QVERIFY2(box.text.startsWith(QStringLiteral(
                 "У раздела «Копия» тот же идентификатор, что и у раздела «Раздел» (Раздел.kvs)")),
        qPrintable(box.text));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QString const sameIdProblem = QStringLiteral("тот же идентификатор у раздела «Раздел» (Раздел.kvs)");
    // Refusing leaves the clash in place, so it must be listed as a problem. Accepting removes it
    // at once, before anything is saved.
    QCOMPARE(listTexts(&window, "problemList").contains(sameIdProblem), !accepted);
    // The fresh id exists only in the window at first, which is why the accepted row has to save
    // before the files are read again.
    QCOMPARE(window.isWindowModified(), accepted);

    if (accepted)
        Drive::trigger(&window, "saveAction");
    // Both sections are read back from disk, so the comparison is about what was written and not
    // about what the window holds. The original must keep its id whatever the answer was.
    Section copy;
    copy.filePath = place.sectionPath(QStringLiteral("Копия.kvs"));
    QVERIFY(copy.open());
    Section original;
    original.filePath = place.sectionPath(QStringLiteral("Раздел.kvs"));
    QVERIFY(original.open());
    QCOMPARE(original.id, QUuid(sectionId));
    QCOMPARE(copy.id != original.id, accepted);
}

void TestEditorFaults::aDocumentTwoCasesShareIsAmongTheProblems()
{
    EditorPlace place;
    // The cases have different ids and question documents and share only «О.html», so the shared
    // answer document is the one problem to be found.
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("Раздел.kvs")), QByteArrayLiteral(R"({
    "cases": [ { "id": "{0f6b9a1c-2d3e-4f50-8a9b-1c2d3e4f5a6b}", "name": "Первый",
                 "questionFileName": "В1.html", "answerFileName": "О.html" },
               { "id": "{1a7c0b2d-3e4f-4a61-9bac-2d3e4f5a6b7c}", "name": "Второй",
                 "questionFileName": "В2.html", "answerFileName": "О.html" } ],
    "description": "", "id": "{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}", "name": "Раздел",
    "nextIndex": 3, "totalFileName": ""
})")));
    // The problem list is compared as a whole below, so each document named in the section has to
    // exist; a missing one could add an entry.
    for (char const* name : { "В1.html", "В2.html", "О.html" })
        QVERIFY(writeFile(place.sectionPath(QString::fromUtf8(name)), html));
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));

    Drive::selectSection(&window, 0);

    // The library's check, the one the organiser's tool runs, word for word.
    QCOMPARE(listTexts(&window, "problemList"),
        QStringList {
            QStringLiteral("кейс 2: документ ответа наставника «О.html» — тот же файл, что у кейса 1; "
                           "в него запишутся оба ответа наставника, а в папке решения ученика — оба его "
                           "ответа, и один затрёт другой — дайте каждому кейсу свой документ ответа") });
}

void TestEditorFaults::picturesThatCannotBeShownAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("a text file named like a picture")
        << QByteArray("not a picture")
        << QStringLiteral("Файл «рисунок.png» не является изображением, которое можно показать.");
    // The file is only 61 bytes long but claims 400 million pixels, about 1.2 GB at three bytes
    // each. Since its pixels cannot be decoded, the message about the size can come only from
    // reading the header.
    QTest::newRow("a picture of 20,000 × 20,000 pixels") << pngHeader(
        20000, 20000) << QStringLiteral("Изображение «рисунок.png» слишком велико: 20000 × 20000 точек.");
}

void TestEditorFaults::picturesThatCannotBeShownAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    EditorPlace place;
    // The picture lies outside the sections folder, so a copy made in spite of the refusal would
    // show up in the listing at the end.
    QString const file = place.path(QStringLiteral("pictures/рисунок.png"));
    QVERIFY(writeFile(file, content));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
    Drive::click(&window, "addCaseButton");

    answerer.answer(QMessageBox::Ok);
    auto* editor = Drive::child<DocumentEditor>(&window, "questionEditor");
    QVERIFY(!editor->choosePicture(file));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Рисунок"));
    QVERIFY2(answerer.boxes().first().text.startsWith(text), qPrintable(answerer.boxes().first().text));
    QCOMPARE(editor->image().fileName, QString());
    // The new section has not been saved yet, so the folder must hold no files: neither the
    // picture nor a section file.
    QCOMPARE(QDir(place.sectionsPath()).entryList(QDir::Files), QStringList());
    answerer.answer(QMessageBox::Discard);
}

void TestEditorFaults::aNameLeadingOutOfTheFolderIsNeverWritten()
{
    EditorPlace place;
    QString const sectionFile = place.sectionPath(QStringLiteral("Раздел/Раздел.kvs"));
    // Taken from the section's own folder, this name leads to «Вне.html» directly in the sections
    // folder, which is where the test looks for a stray file later.
    QByteArray const json = sectionJson(QStringLiteral("Раздел"), sectionId, QStringLiteral("../Вне.html"));
    QVERIFY(writeFile(sectionFile, json));
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("Раздел/О.html")), html));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    Drive::selectSection(&window, 0);
    // Changes the question document, so that the save has a reason to write to the name that leads
    // out.
    Drive::typeDocument(&window, "questionEditor", QStringLiteral("Вопрос"));
    answerer.answer(QMessageBox::Ok);
    Drive::trigger(&window, "saveAction");
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text,
        QStringLiteral("Имя файла «../Вне.html» ведёт за пределы папки раздела. Ничего не записано: "
                       "исправьте имя в файле "
                       "раздела."));
    QVERIFY(!QFile::exists(place.sectionPath(QStringLiteral("Вне.html"))));
    // The section file must be the same byte for byte: the name has to be checked before the first
    // write, not when its own turn comes.
    QCOMPARE(fileBytes(sectionFile), json);
    answerer.answer(QMessageBox::Discard);
}

void TestEditorFaults::unsavedChangesAreAskedAboutOnClose_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancel keeps the window open") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("discard closes without writing") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("save writes and closes") << int(QMessageBox::Save) << true << true;
}

void TestEditorFaults::unsavedChangesAreAskedAboutOnClose()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    // A new section counts as unsaved from the start, so no edit is needed for the question to
    // appear. Its file does not exist until it is saved.
    QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
    answerer.answer(QMessageBox::StandardButton(answer));
    // close() returns false when the window refuses to close, which is what Cancel must bring
    // about.
    QCOMPARE(window.close(), closed);
    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Несохранённые изменения"));
    QCOMPARE(box.text, QStringLiteral("В разделе «Раздел» есть несохранённые изменения. Сохранить их?"));
    QCOMPARE(box.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // As the README names it, whatever Qt's translation calls the button.
    QCOMPARE(box.buttonTexts.value(QMessageBox::Discard), QStringLiteral("Не сохранять"));
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(QFile::exists(place.sectionPath(QStringLiteral("Раздел.kvs"))), written);
    // After Cancel the window is still open with its unsaved section, so one more answer is left
    // ready.
    if (!closed)
        answerer.answer(QMessageBox::Discard);
}

QTEST_MAIN(TestEditorFaults)
#include "tst_editorfaults.moc"
