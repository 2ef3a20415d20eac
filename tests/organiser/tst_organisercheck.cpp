/*
 * Runs the organiser's command line tool as a separate process on a small training folder and
 * compares its exit code and printed lines with the expected ones. init() builds a sound training
 * before a test function or data row, and cleanup() drops it again, so a fault arranged for one
 * row does not reach the next. A fault row names its damage by a text: arrange() changes the
 * training's files to match, handing names it does not know to arrangeSettingsOrGroups(), and the
 * check must then report the damage under the right file. The redirection test takes raw bytes
 * from QProcess because line ends and encoding matter there. On Windows a further test gives the
 * tool a real console screen buffer and reads its rows back.
 */
#include "organiserfixture.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <QProcess>
#include <QTextCodec>

#include "group.h"

namespace {
// Stands in a table's expected lines for the usage lines of the tool's help.
QString const usageMark = QStringLiteral("<usage>");
} // namespace

#ifdef Q_OS_WIN
#include <QVector>
#include <qt_windows.h>

namespace {

// The Russian code page of cmd.exe, in which UTF-8 bytes come out as garbage.
UINT const russianConsoleCodePage = 866;

// A screen buffer of this test's console (one is made when the test has none), out of view, that
// a started program can have as its standard output and error; the console shows the Russian
// code page for as long as it lives.
class ConsoleBuffer {
public:
    // AllocConsole() fails when the process already has a console, so m_allocated tells whether
    // this object made the console and has to free it. It runs in the initialiser because the
    // screen buffer created in the body needs a console to belong to.
    ConsoleBuffer()
        : m_allocated(::AllocConsole() != FALSE)
    {
        // The TRUE makes the handle inheritable; without it the started program could not use the
        // buffer as its standard output and error.
        SECURITY_ATTRIBUTES inherited = { sizeof inherited, nullptr, TRUE };
        m_buffer = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
        // The old code page is read before the new one is set, so that the destructor can put it
        // back.
        m_codePage = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(russianConsoleCodePage);
    }
    // The code page is restored first, while the console it belongs to is still attached;
    // FreeConsole() has to come last.
    ~ConsoleBuffer()
    {
        // GetConsoleOutputCP() gives 0 on failure, and then there is no earlier code page to
        // restore.
        if (m_codePage != 0)
            ::SetConsoleOutputCP(m_codePage);
        if (isOpen())
            ::CloseHandle(m_buffer);
        // A console that the test was started with is left attached.
        if (m_allocated)
            ::FreeConsole();
    }
    // A copy would close the same handle and free the same console a second time.
    ConsoleBuffer(ConsoleBuffer const&) = delete;
    ConsoleBuffer& operator=(ConsoleBuffer const&) = delete;

    // CreateConsoleScreenBuffer() reports failure with INVALID_HANDLE_VALUE, not with a null
    // handle. Callers check this before they use handle() or rows().
    bool isOpen() const { return m_buffer != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_buffer; }

    // The buffer's rows as the console shows them, without the blanks that fill them up.
    QStringList rows() const
    {
        // The size comes from the buffer itself: dwSize.X is the number of cells in a row and
        // dwSize.Y the number of rows, including those below the visible window. On failure a text
        // is returned in place of the rows; it equals no expected row and so turns up in the
        // test's failure message.
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!::GetConsoleScreenBufferInfo(m_buffer, &info))
            return { QStringLiteral("(the buffer cannot be read)") };
        QStringList shown;
        QVector<wchar_t> row(info.dwSize.X);
        for (SHORT y = 0; y < info.dwSize.Y; ++y) {
            // The wide function gives the characters the console holds after it decoded what was
            // written. Text decoded with the wrong code page therefore comes back as garbage and
            // does not match.
            DWORD read = 0;
            if (!::ReadConsoleOutputCharacterW(m_buffer, row.data(), DWORD(row.size()), { 0, y }, &read))
                break;
            // Cells that nothing was written to read as blanks. A row of 80 cells that holds a
            // 19-character message is cut from 80 back to 19; a blank row ends up as an empty
            // string.
            int end = int(read);
            while (end > 0 && row.at(end - 1) == L' ')
                --end;
            shown.append(QString::fromWCharArray(row.data(), end));
        }
        // Drops the unused rows below the last text. Empty rows between lines of text stay, so the
        // list still shows the layout.
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        return shown;
    }

private:
    // Declared before m_buffer and m_codePage, so the console is there before the constructor body
    // sets those two.
    bool const m_allocated;
    HANDLE m_buffer = INVALID_HANDLE_VALUE;
    UINT m_codePage = 0;
};

// Runs the organiser with both its standard output and error on `console`; its exit code.
int runOrganiserOnConsole(QStringList const& arguments, QString const& workingFolder, HANDLE console)
{
    // A tool that could not be started, ran longer than two minutes or crashed gives -1, which
    // equals none of the exit codes in the rows. The modifier has to be set before start(),
    // because QProcess calls it while it creates the process.
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setCreateProcessArgumentsModifier([console](QProcess::CreateProcessArguments* call) {
        // Replaces the handles QProcess had put there for its own pipes, so the tool's text goes
        // to the console and cannot be read from `process`.
        call->startupInfo->hStdOutput = console;
        call->startupInfo->hStdError = console;
        // The tool has to share this console, not get a hidden one of its own.
        call->flags &= ~DWORD(CREATE_NO_WINDOW);
    });
    process.start(QStringLiteral(KVK_ORGANISER), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace
#endif

// Qt Test calls the private slots as tests. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row, with init() before and cleanup()
// after it.
class TestOrganiserCheck : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLineIsChecked_data();
    void commandLineIsChecked();
    void soundTrainingPasses();
    void eachProblemIsNamedWithItsFile_data();
    void eachProblemIsNamedWithItsFile();
    void everyProblemOfOneSectionIsListed();
    void redirectedStreamsGetUtf8Lines_data();
    void redirectedStreamsGetUtf8Lines();
#ifdef Q_OS_WIN
    void consoleShowsTheLinesInCyrillic_data();
    void consoleShowsTheLinesInCyrillic();
#endif

private:
    void arrange(QString const& fault);
    bool arrangeSettingsOrGroups(QString const& fault);
    QByteArray settingsWith(QByteArray const& members) const;
    QByteArray firstGroupId() const;
    // The change is made to m_section and saved at once, which keeps the object and its file the
    // same.
    void changeSection(std::function<void(Section&)> const& change);

    // Holds a training from init() to cleanup(); outside that span it is null.
    std::unique_ptr<TrainingFixture> m_training;
    // The section "s1" as addSection() returned it. Faults edit this object and save it, so they
    // need not know the file format.
    Section m_section;
};

// The section gets two cases because faults edit both cases[0] and cases[1], and some of them need
// one case to clash with the other. A later writeGroups() call in a fault replaces the group
// written here.
void TestOrganiserCheck::init()
{
    m_training = std::make_unique<TrainingFixture>();
    m_training->writeGroups({ { QStringLiteral("9 А"), { QStringLiteral("Иванова Мария") } } });
    m_section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
}

// Qt Test calls this after a failed row too. m_section keeps its old value, which the next init()
// overwrites.
void TestOrganiserCheck::cleanup()
{
    m_training.reset();
}

// A failed QVERIFY marks the running test as failed but returns from this helper, not from the
// slot that called it.
void TestOrganiserCheck::changeSection(std::function<void(Section&)> const& change)
{
    change(m_section);
    QVERIFY(m_section.save());
}

// `expected` is a part of the text, not the whole of it. Which stream it is looked for in follows
// from the exit code: standard output for 0, standard error for 2.
void TestOrganiserCheck::commandLineIsChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no command at all is bad usage") << QStringList() << 2 << QStringLiteral("Использование");
    QTest::newRow("an unknown command is bad usage")
        << QStringList { QStringLiteral("tidy") } << 2 << QStringLiteral("Неизвестная команда: tidy");
    QTest::newRow("check of two folders is bad usage") << QStringList { QStringLiteral("check"),
        QStringLiteral("a"), QStringLiteral("b") } << 2 << QStringLiteral("Лишний аргумент: b");
    QTest::newRow("an option that report does not know is bad usage")
        << QStringList { QStringLiteral("report"), QStringLiteral("--pdf"), QStringLiteral("x") } << 2
        << QStringLiteral("Неизвестный параметр: --pdf");
    QTest::newRow("an option without its value is bad usage") << QStringList { QStringLiteral("report"),
        QStringLiteral("--csv") } << 2 << QStringLiteral("Параметру --csv нужно значение");
    QTest::newRow("collect without a folder to collect into is bad usage")
        << QStringList { QStringLiteral("collect"), QStringLiteral("a.zip") } << 2
        << QStringLiteral("нужна папка --into");
    // The path is well formed and the command is right, so what is refused here is the missing
    // folder, and it gives 2 (bad usage) and not 1, the code for problems found.
    QTest::newRow("check of a folder that is not there is bad usage")
        << QStringList { QStringLiteral("check"), QStringLiteral("/nonexistent/training") } << 2
        << QStringLiteral("Папка обучения не найдена");
    // The same store folder option is tried with both commands that take it here, report and, in
    // the next row, send-reviews.
    QTest::newRow("a review store folder that is not there is bad usage for report") << QStringList {
        QStringLiteral("report"), QStringLiteral("--reviews"), QStringLiteral("/nonexistent/reviews")
    } << 2 << QStringLiteral("Папка отзывов --reviews не найдена");
    QTest::newRow("a review store folder that is not there is bad usage for sending") << QStringList {
        QStringLiteral("send-reviews"), QStringLiteral("--reviews"), QStringLiteral("/nonexistent/reviews")
    } << 2 << QStringLiteral("Папка отзывов --reviews не найдена");
    QTest::newRow("help is shown and all is well")
        << QStringList { QStringLiteral("--help") } << 0 << QStringLiteral("praxel-organiser collect");
    // The macro has to be a string literal: it is joined to the text before it at compile time, so
    // the row follows the version the build was given.
    QTest::newRow("the version is the project's") << QStringList { QStringLiteral("--version") } << 0
                                                  << QStringLiteral("praxel-organiser " KVK_PROJECT_VERSION);
    QTest::newRow("-v prints the version too") << QStringList { QStringLiteral("-v") } << 0
                                               << QStringLiteral("praxel-organiser " KVK_PROJECT_VERSION);
    // The expected text runs over a line break, so it is found only if the usage is printed with a
    // real one after its heading.
    QTest::newRow("a wrong call shows how the tool is called")
        << QStringList { QStringLiteral("--no-such-option") } << 2
        << QStringLiteral("Использование:\n  praxel-organiser check [ОБУЧЕНИЕ]");
}

void TestOrganiserCheck::commandLineIsChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    ToolRun const run = runOrganiser(arguments, m_training->path());

    QCOMPARE(run.exitCode, exitCode);
    // On a mismatch both streams are shown, since the text may have gone to the other one.
    QVERIFY2(
        (exitCode == 0 ? run.output : run.errors).contains(expected), qPrintable(run.output + run.errors));
    // The tool's own line breaks are lines, not escapes.
    QString const all = run.output + run.errors;
    // Looks for the four characters \x0A. The tool writes invisible characters from file values in
    // that form, as the row with the lost tab shows with \x09, and must not do so to the line
    // breaks of its own messages.
    QVERIFY2(!all.contains(QStringLiteral("\\x0A")), qPrintable(all));
}

// The ground for the fault tests: as the unchanged training gives exactly these two lines and exit
// code 0, a problem reported there stems from the arranged fault.
void TestOrganiserCheck::soundTrainingPasses()
{
    ToolRun const run = runOrganiser({ QStringLiteral("check") }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    // The list stands in parentheses because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(run.lines(),
        (QStringList {
            QStringLiteral("Проверка обучения в папке ") + QDir::toNativeSeparators(m_training->path()),
            QStringLiteral("Проблем не найдено.") }));
}

// The names compared here must match the "fault" column letter for letter. Two parts of them also
// steer eachProblemIsNamedWithItsFile(): "break" allows a JSON error in the output, and "through a
// link" lets the row be skipped where such files cannot be made.
void TestOrganiserCheck::arrange(QString const& fault)
{
    // Ends in a slash, so that file names can be appended directly.
    QString const sectionFolder = m_training->filePath(QStringLiteral("sections/s1/"));
    // A copy, so it keeps the original file names whatever is done to m_section. first() needs a
    // section with at least one case, which init() sees to.
    Case const first = m_section.cases.first();
    if (fault == QLatin1String("settings break off")) {
        // The text ends where the value of "solutionsPath" should begin, so the parser runs into
        // the end of the file.
        writeFile(m_training->filePath(QStringLiteral("Settings.json")),
            "{\n    \"sectionsPath\": \"sections\",\n    \"solutionsPath\": ");
    } else if (fault == QLatin1String("no shared folder")) {
        QDir(m_training->sharedPath()).removeRecursively();
    } else if (fault == QLatin1String("no sections folder")) {
        QDir(m_training->filePath(QStringLiteral("sections"))).removeRecursively();
    } else if (fault == QLatin1String("groups break off")) {
        writeFile(m_training->filePath(QStringLiteral("shared/Groups.json")), "{\"groups\": [");
    } else if (fault == QLatin1String("two groups, one id")) {
        // Both groups are well formed and have different names, so the id is the one thing they
        // share. The second is the one reported, as group 2, with counting from 1.
        writeFile(m_training->filePath(QStringLiteral("shared/Groups.json")), R"({"groups": [
            {"id": "{8c3a5d0e-2b1f-4c55-9a1e-0d7f3b6a4e21}", "name": "9 А", "userNames": []},
            {"id": "{8c3a5d0e-2b1f-4c55-9a1e-0d7f3b6a4e21}", "name": "9 Б", "userNames": []}
        ]})");
    } else if (fault == QLatin1String("user name with a slash")) {
        m_training->writeGroups({ { QStringLiteral("9 А"), { QStringLiteral("Иванова/Мария") } } });
    } else if (fault == QLatin1String("section file breaks off")) {
        writeFile(m_training->filePath(QStringLiteral("sections/s2/s2.kvs")), "{\n  \"id\": \n");
    } else if (fault == QLatin1String("two sections, one id")) {
        QDir().mkpath(m_training->filePath(QStringLiteral("sections/s3")));
        // Saving the same section to a second file gives two files with one id. The row expects
        // the problem at s3.kvs, with the other file named in the message.
        QVERIFY(m_section.saveAs(m_training->filePath(QStringLiteral("sections/s3/s3.kvs"))).isValid());
    } else if (fault == QLatin1String("case without a name")) {
        changeSection([](Section& s) { s.cases[0].name.clear(); });
    } else if (fault == QLatin1String("case without a question document")) {
        changeSection([](Section& s) { s.cases[0].questionFileName.clear(); });
    } else if (fault == QLatin1String("document missing")) {
        QVERIFY(QFile::remove(sectionFolder + first.answerFileName));
    } else if (fault == QLatin1String("document leading out")) {
        // Seen from sections/s1/ this is the training's own Settings.json. The file exists, so the
        // row cannot pass on a mere "not found".
        changeSection([](Section& s) { s.cases[0].answerFileName = QStringLiteral("../../Settings.json"); });
    } else if (fault == QLatin1String("document leading out through a link")) {
        // The document has to go first, as QFile::link() does not replace an existing file. The
        // section still names a plain file in its own folder, so the way out shows only when the
        // link is followed.
        QVERIFY(QFile::remove(sectionFolder + first.answerFileName));
        QVERIFY(QFile::link(
            m_training->filePath(QStringLiteral("Settings.json")), sectionFolder + first.answerFileName));
    } else if (fault == QLatin1String("section file leading out through a link")) {
        // Broken, so that a check that read it would say so as well.
        QVERIFY(writeFile(m_training->filePath(QStringLiteral("Снаружи.kvs")), "{ \"name\": "));
        // The link lies directly in the sections folder and its target one level above, in the
        // training folder.
        QVERIFY(QFile::link(m_training->filePath(QStringLiteral("Снаружи.kvs")),
            m_training->filePath(QStringLiteral("sections/Снаружи.kvs"))));
    } else if (fault == QLatin1String("document without text")) {
        // The file is not empty, but it holds just tags, blanks and an HTML comment, which must
        // not count as text.
        writeFile(
            sectionFolder + first.questionFileName, "<html><body><p>  </p><!-- nothing --></body></html>");
    } else if (fault == QLatin1String("document is a folder")) {
        // A folder takes the document's name, so something is found under it that cannot be read
        // as a document. This works for any user, unlike taking away read permission.
        QVERIFY(QFile::remove(sectionFolder + first.questionFileName));
        QVERIFY(QDir().mkpath(sectionFolder + first.questionFileName));
    } else if (fault == QLatin1String("picture missing")) {
        changeSection([](Section& s) { s.cases[0].questionImage.fileName = QStringLiteral("nope.png"); });
    } else if (fault == QLatin1String("picture not decodable")) {
        // The file exists, so the check has to try to decode it. The picture goes to cases[1],
        // which the messages call case 2.
        writeFile(sectionFolder + QStringLiteral("pic.png"), "not a picture at all");
        changeSection([](Section& s) { s.cases[1].answerImage.fileName = QStringLiteral("pic.png"); });
    } else if (fault == QLatin1String("two cases, one answer document")) {
        // Both file names stay valid and the file exists; the fault shows only when the cases are
        // compared with each other.
        changeSection([](Section& s) { s.cases[1].answerFileName = s.cases[0].answerFileName; });
    } else if (fault == QLatin1String("answer document named like the solution file")) {
        // The solution file has the section file's base name, so for s1.kvs it is s1.kvsol. The
        // document is written with proper content to leave its name as the one thing wrong.
        QVERIFY(writeFile(sectionFolder + QStringLiteral("s1.kvsol"), htmlDocument(QStringLiteral("Ответ"))));
        changeSection([](Section& s) { s.cases[1].answerFileName = QStringLiteral("s1.kvsol"); });
    } else if (fault == QLatin1String("total document missing")) {
        // The name is set without a file being written for it.
        changeSection([](Section& s) { s.totalFileName = QStringLiteral("s1 Итоги.html"); });
    } else if (fault == QLatin1String("document of plain text")) {
        // There is text but no markup, which sets this apart from the document without text: the
        // check must tell the two apart in its message.
        QVERIFY(writeFile(sectionFolder + first.questionFileName, "Просто строка текста без разметки"));
    } else if (!arrangeSettingsOrGroups(fault)) {
        // Reached when neither function knows the name, so a misspelt row fails here and not with
        // a puzzling message about the output.
        QFAIL("unknown fault");
    }
}

// `members` goes in after a comma and before the closing brace. It must therefore hold at least
// one member and not end in a comma, or the result is not valid JSON.
QByteArray TestOrganiserCheck::settingsWith(QByteArray const& members) const
{
    return "{\n    \"sectionsPath\": \"sections\",\n    \"solutionsPath\": \"shared/solutions\",\n"
           "    \"groupsPath\": \"shared/Groups.json\",\n"
        + members + "\n}\n";
}

// writeGroups() is given no ids, so the id has to be read back from the file. value(0) yields a
// default group when the list is empty, where at(0) would not be allowed.
QByteArray TestOrganiserCheck::firstGroupId() const
{
    return Group::load(m_training->filePath(QStringLiteral("shared/Groups.json")))
        .value(0)
        .id.toString()
        .toUtf8();
}

// Returns false for an unknown name before anything is written. Faults in the settings fill
// `settings`, which is written at the end; faults in the groups write their file in their own
// branch.
bool TestOrganiserCheck::arrangeSettingsOrGroups(QString const& fault)
{
    QString const settingsFile = m_training->filePath(QStringLiteral("Settings.json"));
    QString const groupsFile = m_training->filePath(QStringLiteral("shared/Groups.json"));
    // Stays empty for faults that concern the groups file, and then Settings.json is left as the
    // fixture wrote it.
    QByteArray settings;
    if (fault == QLatin1String("unknown login type")) {
        settings = settingsWith("    \"loginType\": \"Group\"");
    } else if (fault == QLatin1String("custom group missing")) {
        // The first id belongs to a group in the file and the second does not, so a check that
        // reported every configured group would name one too many.
        settings = settingsWith("    \"areAllGroupsAllowed\": false,\n    \"customGroups\": [\""
            + firstGroupId() + "\", \"{0b7c4d2e-1a3f-4e5b-8c6d-7e8f9a0b1c2d}\"]");
    } else if (fault == QLatin1String("no group offered")) {
        // The groups file still holds a group; it is the settings that offer none of them.
        settings = settingsWith("    \"areAllGroupsAllowed\": false,\n    \"customGroups\": []");
    } else if (fault == QLatin1String("only from group without groups")) {
        // Empties the groups and leaves the settings alone, so the "OnlyFromGroup" login that the
        // expected message speaks of has to come from the fixture's settings.
        m_training->writeGroups({});
    } else if (fault == QLatin1String("same name twice")) {
        // Three entries, two of them equal, with another name in between: the count in the message
        // is 2, and the check must not rely on equal names being neighbours.
        writeFile(groupsFile, R"({"groups": [{"id": "{8c3a5d0e-2b1f-4c55-9a1e-0d7f3b6a4e21}", "name": "9 А",
            "userNames": ["Иванова Мария", "Петров Иван", "Иванова Мария"]}]})");
    } else if (fault == QLatin1String("name with yo")) {
        m_training->writeGroups({ { QStringLiteral("9 А"), { QStringLiteral("Фёдорова Алёна") } } });
    } else if (fault == QLatin1String("settings break at a missing comma")) {
        settings = "{\n    \"sectionsPath\": \"sections\"\n    \"solutionsPath\": \"shared/solutions\"\n}\n";
    } else if (fault == QLatin1String("groups break at a missing comma")) {
        writeFile(groupsFile, R"({"groups": [
    {"id": "{8c3a5d0e-2b1f-4c55-9a1e-0d7f3b6a4e21}", "name": "9 А", "userNames": ["Иванова Мария"]}
    {"id": "{5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6}", "name": "9 Б", "userNames": []}
]})");
    } else if (fault == QLatin1String("groups break in windows-1251")) {
        // The JSON itself is sound. Its ASCII characters have the same bytes in both encodings,
        // but the Cyrillic ones do not form valid UTF-8: the letter in the group's name becomes
        // the byte C0, which cannot occur there.
        QString const text = QStringLiteral(
            "{\"groups\": [{\"id\": \"{8c3a5d0e-2b1f-4c55-9a1e-0d7f3b6a4e21}\", \"name\": \"9 А\", "
            "\"userNames\": [\"Иванова Мария\"]}]}");
        writeFile(groupsFile, QTextCodec::codecForName("windows-1251")->fromUnicode(text));
    } else if (fault == QLatin1String("windows path with a tab")) {
        settings = R"({"sectionsPath": "sections", "solutionsPath": "\\school-server\training"})";
    } else if (fault == QLatin1String("windows path with a lost backslash")) {
        // \s is no JSON escape, yet the settings must still be read: the expected message tells of
        // the dropped backslash, and the test forbids a JSON error for this name.
        settings = R"({"sectionsPath": "C:\school\sections", "solutionsPath": "shared/solutions"})";
    } else {
        return false;
    }
    if (!settings.isEmpty())
        writeFile(settingsFile, settings);
    return true;
}

// A row gives the fault for arrange(), the file its problem must be reported under and a part of
// the message. Files are written with "/" and converted by the test. One fault may have several
// rows, each looking for another part of the message. The fault names are plain literals, which Qt
// Test stores as QString.
void TestOrganiserCheck::eachProblemIsNamedWithItsFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QString const settings = QStringLiteral("Settings.json");
    QString const groups = QStringLiteral("shared/Groups.json");
    QString const section = QStringLiteral("sections/s1/s1.kvs");
    // The third line has 4 blanks, 15 characters for the quoted key, a colon and a blank, 21 in
    // all, so the missing value would begin in column 22.
    QTest::newRow("settings that break off are shown with the line")
        << "settings break off" << settings
        << QStringLiteral("настройки не читаются: ошибка JSON (строка 3, столбец 22)");
    QTest::newRow("a shared folder that is not there means archive mode")
        << "no shared folder" << settings << QStringLiteral("папки для ответов \"solutionsPath\" нет");
    QTest::newRow("a sections folder that is not there")
        << "no sections folder" << settings << QStringLiteral("папки разделов \"sectionsPath\" нет");
    // The text {"groups": [ is 12 characters long, and the error lies just behind it, in column
    // 13.
    QTest::newRow("a groups file that breaks off")
        << "groups break off" << groups
        << QStringLiteral("файл групп не читается: ошибка JSON (строка 1, столбец 13)");
    QTest::newRow("two groups with one id")
        << "two groups, one id" << groups
        << QStringLiteral("группа 2 «9 Б»: тот же идентификатор, что у группы 1");
    QTest::newRow("a user name that cannot become a folder")
        << "user name with a slash" << groups
        << QStringLiteral("«Иванова/Мария» не может стать именем папки");
    QTest::newRow("a section file that does not open")
        << "section file breaks off" << QStringLiteral("sections/s2/s2.kvs")
        << QStringLiteral("ошибка JSON (строка 3,");
    QTest::newRow("a section file that is a link out of the sections folder")
        << "section file leading out through a link" << QStringLiteral("sections/Снаружи.kvs")
        << QStringLiteral("файл достижим только по ссылке, ведущей за пределы папки разделов");
    // The file reported is the copy in s3, not the first one with that id.
    QTest::newRow("a section id used twice") << "two sections, one id" << QStringLiteral("sections/s3/s3.kvs")
                                             << QStringLiteral("уже есть у раздела в файле");
    QTest::newRow("a case without a name")
        << "case without a name" << section << QStringLiteral("кейс 1: нет названия");
    QTest::newRow("a case without a document") << "case without a question document" << section
                                               << QStringLiteral("кейс 1: не указан документ вопроса");
    QTest::newRow("a document that is missing")
        << "document missing" << section
        << QStringLiteral("кейс 1: документ ответа наставника «s1 Кейс1 Ответ.html» не найден");
    QTest::newRow("a document name that climbs out of the section folder")
        << "document leading out" << section << QStringLiteral("ведёт за пределы папки раздела");
    QTest::newRow("a document that is a link out of the section folder")
        << "document leading out through a link" << section
        << QStringLiteral("ведёт за пределы папки раздела");
    QTest::newRow("a document without text")
        << "document without text" << QStringLiteral("sections/s1/s1 Кейс1 Вопрос.html")
        << QStringLiteral("кейс 1: документ вопроса пуст");
    QTest::newRow("a document that cannot be read")
        << "document is a folder" << QStringLiteral("sections/s1/s1 Кейс1 Вопрос.html")
        << QStringLiteral("документ вопроса не читается: это не обычный файл");
    QTest::newRow("a picture that is missing")
        << "picture missing" << section << QStringLiteral("кейс 1: рисунок к вопросу «nope.png» не найден");
    QTest::newRow("a picture that cannot be decoded")
        << "picture not decodable" << QStringLiteral("sections/s1/pic.png")
        << QStringLiteral("кейс 2: рисунок к ответу наставника не распознаётся");
    QTest::newRow("two cases that share one answer document")
        << "two cases, one answer document" << section
        << QStringLiteral(
               "кейс 2: документ ответа наставника «s1 Кейс1 Ответ.html» — тот же файл, что у кейса 1; "
               "в него запишутся оба ответа наставника, а в папке решения ученика — оба его ответа, "
               "и один затрёт другой — дайте каждому кейсу свой документ ответа");
    QTest::newRow("an answer document named like the solution file of its section")
        << "answer document named like the solution file" << section
        << QStringLiteral(
               "кейс 2: документ ответа наставника «s1.kvsol» назван так же, как файл решения этого "
               "раздела; ответ ученика на этот кейс запишется поверх файла решения — дайте документу "
               "другое имя");
    QTest::newRow("a document of plain text that the client would not show")
        << "document of plain text" << QStringLiteral("sections/s1/s1 Кейс1 Вопрос.html")
        << QStringLiteral("кейс 1: документ вопроса — простой текст без HTML-разметки, программа ученика "
                          "его не покажет; сохраните его как HTML");
    QTest::newRow("an unknown login type with the valid ones")
        << "unknown login type" << settings
        << QStringLiteral("\"loginType\": \"Group\" — такого способа входа нет, программа ученика молча "
                          "возьмёт \"FirstNameAndSurname\"; допустимые значения: \"Login\", "
                          "\"FirstNameAndSurname\", \"OnlyFromGroup\"");
    // The path inside the message is shown in the system's own form as well, so it is converted
    // here; the test converts just the `file` column.
    QTest::newRow("an offered group that the groups file lacks")
        << "custom group missing" << settings
        << QStringLiteral(
               "\"customGroups\": группы {0b7c4d2e-1a3f-4e5b-8c6d-7e8f9a0b1c2d} нет в файле групп ")
            + QDir::toNativeSeparators(groups)
            + QStringLiteral(
                ", в списке её не будет — уберите этот идентификатор или добавьте группу в файл групп");
    QTest::newRow("groups configured but none offered, so no list is shown")
        << "no group offered" << settings
        << QStringLiteral("страница входа не покажет списка групп, и ученики будут вводить имена сами — "
                          "впишите идентификаторы групп в \"customGroups\" или поставьте "
                          "\"areAllGroupsAllowed\": true");
    QTest::newRow("login only from a group with no group in the file")
        << "only from group without groups" << settings
        << QStringLiteral("вход только по группам (\"OnlyFromGroup\"), но в файле групп нет ни одной группы");
    QTest::newRow("the same name twice in one group")
        << "same name twice" << groups
        << QStringLiteral("группа «9 А»: имя «Иванова Мария» записано 2 раза; в списке оно будет одно");
    QTest::newRow("a name with the letter that the login form cannot type")
        << "name with yo" << groups
        << QStringLiteral("группа «9 А»: в имени «Фёдорова Алёна» есть буква «ё», которую на странице входа "
                          "нельзя ввести; ученик, который введёт имя сам, а не выберет его из списка, станет "
                          "вторым учеником — замените «ё» на «е»");
    QTest::newRow("a section id used twice says how to give one a new id")
        << "two sections, one id" << QStringLiteral("sections/s3/s3.kvs")
        << QStringLiteral("редактор предложит дать ему новый идентификатор");
    // The second line is 30 characters long: 4 blanks, the 14 of the quoted key, a colon, a blank
    // and the 10 of the quoted value. Column 31 is where the comma belongs, although a parser
    // notices the fault at the next line's key.
    QTest::newRow("a missing comma in the settings is shown at the end of its line")
        << "settings break at a missing comma" << settings
        << QStringLiteral("настройки не читаются: ошибка JSON (строка 2, столбец 31): нет запятой после "
                          "значения — поставьте «,» после него");
    // Columns count characters, not bytes. The first group's line has 99 characters, which gives
    // column 100; its 13 Cyrillic letters take two bytes each in UTF-8, so counting bytes would
    // give 113.
    QTest::newRow("a missing comma between two groups is shown after the first one")
        << "groups break at a missing comma" << groups
        << QStringLiteral("файл групп не читается: ошибка JSON (строка 2, столбец 100): нет запятой после "
                          "значения — поставьте «,» после него");
    QTest::newRow("a groups file in windows-1251 is to be saved as UTF-8")
        << "groups break in windows-1251" << groups
        << QStringLiteral("недопустимый UTF-8 в строке; файл сохранён не в кодировке UTF-8 (похоже, в "
                          "windows-1251) — сохраните его как UTF-8");
    // The literal doubles its backslashes for C++, so the output has to show \x09 where the tab
    // stands, and four backslashes followed by the server's name in the advice.
    QTest::newRow("a windows path whose backslash became a tab")
        << "windows path with a tab" << settings
        << QStringLiteral("\"solutionsPath\": в значении «\\school-server\\x09raining» невидимый символ "
                          "(табуляция) — в JSON обратная косая черта начинает escape-последовательность, и "
                          "«\\t» стала этим символом; пишите пути через «/» (//school-server/training) или "
                          "удваивайте каждую «\\» («\\\\\\\\school-server\\\\training»)");
    QTest::newRow("a windows path whose backslash JSON dropped")
        << "windows path with a lost backslash" << settings
        << QStringLiteral("\"sectionsPath\": «\\s» в JSON — не escape-последовательность, и обратная косая "
                          "черта из значения пропала; пишите пути через «/»");
    QTest::newRow("a total document named but missing")
        << "total document missing" << section
        << QStringLiteral("итоговый документ «s1 Итоги.html» не найден");
}

// The fault may bring further problems with it. The test asks for exactly one line with the right
// file and text, so both a missing and a repeated report fail, while other lines are let through.
void TestOrganiserCheck::eachProblemIsNamedWithItsFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, file);
    QFETCH(QString, text);
    // Comes before arrange(), so that nothing is tried with links where the macro skips the row.
    if (fault.contains(QLatin1String("through a link")))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    arrange(fault);

    // Here the folder is given as an argument, while other tests let the tool find it as its
    // working folder; the reported paths are relative to the training either way.
    ToolRun const run = runOrganiser({ QStringLiteral("check"), m_training->path() });

    QCOMPARE(run.exitCode, 1);
    QStringList matching;
    for (QString const& line : run.lines())
        if (line.startsWith(QDir::toNativeSeparators(file) + QStringLiteral(": ")) && line.contains(text))
            matching.append(line);
    QVERIFY2(matching.size() == 1, qPrintable(run.output));
    // A JSON error is accepted just for faults with "break" in their name. For the others it would
    // mean that the arranged file was not parsed as intended.
    QVERIFY2(!run.output.contains(QStringLiteral("ошибка JSON")) || fault.contains(QLatin1String("break")),
        qPrintable(run.output));
    QVERIFY2(run.lines().last().startsWith(QStringLiteral("Найдено проблем: ")), qPrintable(run.output));
}

// One check must report all three problems and not stop at the first. The whole list is compared,
// so the order counts as well: the cases in turn, then the section as a whole, then the total.
void TestOrganiserCheck::everyProblemOfOneSectionIsListed()
{
    Case const first = m_section.cases.first();
    QVERIFY(QFile::remove(m_training->filePath(QStringLiteral("sections/s1/")) + first.questionFileName));
    changeSection([](Section& s) {
        s.cases[1].name.clear();
        s.totalFileName = QStringLiteral("gone.html");
    });

    ToolRun const run = runOrganiser({ QStringLiteral("check") }, m_training->path());

    QCOMPARE(run.exitCode, 1);
    QString const sectionFile = QDir::toNativeSeparators(QStringLiteral("sections/s1/s1.kvs"));
    // mid(1) leaves out the heading with the training's path.
    QCOMPARE(run.lines().mid(1),
        (QStringList {
            sectionFile + QStringLiteral(": кейс 1: документ вопроса «s1 Кейс1 Вопрос.html» не найден"),
            sectionFile + QStringLiteral(": кейс 2: нет названия"),
            sectionFile + QStringLiteral(": раздел: итоговый документ «gone.html» не найден"),
            QStringLiteral("Найдено проблем: 3.") }));
}

// An empty list means that the stream must carry no bytes at all.
void TestOrganiserCheck::redirectedStreamsGetUtf8Lines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("outputLines");
    QTest::addColumn<QStringList>("errorLines");
    QTest::newRow("the check's report in a pipe")
        << QStringList { QStringLiteral("check") }
        << QStringList { QStringLiteral("Проверка обучения в папке %1"),
               QStringLiteral("Проблем не найдено.") }
        << QStringList();
    // The command is Cyrillic, so the row also covers the way of an argument into the tool and
    // back out in a message.
    QTest::newRow("a wrong command in a pipe")
        << QStringList { QStringLiteral("проверка") } << QStringList()
        << QStringList { QStringLiteral("Неизвестная команда: проверка"), usageMark,
               QStringLiteral("Подробнее: praxel-organiser --help") };
}

// The bytes as they arrive, not through the fixture, which evens out line ends.
void TestOrganiserCheck::redirectedStreamsGetUtf8Lines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, outputLines);
    QFETCH(QStringList, errorLines);
#ifdef Q_OS_WIN
    QByteArray const lineEnd = "\r\n";
#else
    QByteArray const lineEnd = "\n";
#endif
    // "%1" stands for the training folder, usageMark for the lines of --help that show the calls.
    QString const training = QDir::toNativeSeparators(m_training->path());
    // QFETCH makes local copies, so errorLines can be changed without touching the table.
    int const usageAt = errorLines.indexOf(usageMark);
    if (usageAt >= 0) {
        // The usage is taken from the tool's own help, so a change to its wording needs no change
        // here. runOrganiser() has evened out the line ends, which lets the text be split at "\n"
        // on Windows too.
        QString const help = runOrganiser({ QStringLiteral("--help") }, m_training->path()).output;
        errorLines.removeAt(usageAt);
        // The usage is the part of the help before its first blank line.
        QStringList const usage = help.left(help.indexOf(QStringLiteral("\n\n"))).split(QLatin1Char('\n'));
        // Inserting from the last line to the first at one fixed position keeps their order: for
        // A, B, C the list grows from C to B, C and then A, B, C.
        for (int i = usage.size() - 1; i >= 0; --i)
            errorLines.insert(usageAt, usage.at(i));
    }
    // A line end follows the last line too, and an empty list gives no bytes.
    auto const bytesOf = [&lineEnd, &training](QStringList const& lines) {
        QByteArray bytes;
        for (QString const& line : lines)
            bytes += QString(line).replace(QLatin1String("%1"), training).toUtf8() + lineEnd;
        return bytes;
    };
    QProcess process;
    process.setWorkingDirectory(m_training->path());
    process.start(QStringLiteral(KVK_ORGANISER), arguments);
    QVERIFY(process.waitForFinished(120000));

    // Compared byte for byte, so a byte order mark, another encoding or a stray line makes the
    // test fail.
    QCOMPARE(process.readAllStandardOutput(), bytesOf(outputLines));
    QCOMPARE(process.readAllStandardError(), bytesOf(errorLines));
}

#ifdef Q_OS_WIN
// One row for each stream. `shownRow` must equal a whole row of the buffer, so it has to be a
// message that fits the buffer's width without wrapping.
void TestOrganiserCheck::consoleShowsTheLinesInCyrillic_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("shownRow");
    QTest::newRow("standard output on a console shows the check's verdict")
        << QStringList { QStringLiteral("check") } << 0 << QStringLiteral("Проблем не найдено.");
    QTest::newRow("standard error on a console shows the wrong command")
        << QStringList { QStringLiteral("проверка") } << 2 << QStringLiteral("Неизвестная команда: проверка");
}

void TestOrganiserCheck::consoleShowsTheLinesInCyrillic()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, shownRow);
    // Lives to the end of the function, so the console and its Russian code page are in place both
    // while the tool runs and when the rows are read.
    ConsoleBuffer const console;
    if (!console.isOpen())
        QSKIP("this process has no console and can make none (Wine without a terminal or display)");

    QCOMPARE(runOrganiserOnConsole(arguments, m_training->path(), console.handle()), exitCode);

    // Read after the tool has ended, when its text is in the buffer. On a mismatch the message
    // shows what the console holds.
    QStringList const rows = console.rows();
    QVERIFY2(rows.contains(shownRow), qPrintable(rows.join(QLatin1Char('\n'))));
}
#endif

// As a class with Q_OBJECT is declared in this .cpp file, moc's output has to be included below
// it, or the class's meta-object code would be missing at link time.
QTEST_MAIN(TestOrganiserCheck)
#include "tst_organisercheck.moc"
