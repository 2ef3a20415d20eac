// Opening a section, and its floor: reading the same files and setHtml of each into a text
// browser, the picture decoded and inserted, all in one process. The measured part is marked for
// callgrind (run with --instr-atstart=no); outside valgrind the marks do nothing.
//   praxel-bench-open prepare FOLDER CASES   a section of CASES cases, settings for the client
//   praxel-bench-open client SECTIONFILE     the client's section tab (from the working folder)
//   praxel-bench-open floor SECTIONFILE
//   praxel-bench-open memory SECTIONFILE     prints: bytes per open case, content per case
#include "benchdata.h"
#include "htmlfile.h"
#include "section.h"
#include "settings.h"
#include "sharedqueue.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <valgrind/callgrind.h>

namespace {

int prepare(QString const& folder, int cases)
{
    QDir().mkpath(folder);
    QString const file = BenchData::makeSection(
        QDir(folder).absoluteFilePath(QStringLiteral("section")), QStringLiteral("Раздел"), cases);
    return !file.isEmpty() && BenchData::writeSettings(folder, QString(), QString()) ? 0 : 1;
}

Section openSection(QString const& file)
{
    Section section;
    section.filePath = QFileInfo(file).absoluteFilePath();
    if (!section.open())
        return Section();
    return section;
}

// Everything the tab needs before its section opens: the settings and the logged-in user.
void logIn()
{
    readSettings();
    SolutionRegistry::setCurrentUser(QStringLiteral("ivanov"));
    bool loaded = false;
    SolutionRegistry::startLoading(nullptr, [&loaded]() { loaded = true; });
    while (!loaded)
        SharedQueue::waitUntilIdle(100);
}

std::unique_ptr<QWidget> openInClient(Section const& section)
{
    auto form = std::make_unique<TrainingForm>();
    form->resize(1000, 700);
    if (!form->setSection(section))
        return nullptr;
    form->show();
    QApplication::processEvents();
    return form;
}

void addDocument(QStackedWidget& stack, QDir const& dir, QString const& name, QString const& pictureName)
{
    auto* browser = new QTextBrowser;
    stack.addWidget(browser);
    browser->setHtml(readHTML(dir, name));
    if (pictureName.isEmpty())
        return;
    QImage const picture(dir.absoluteFilePath(pictureName));
    browser->document()->addResource(QTextDocument::ImageResource, QUrl(pictureName), picture);
    QTextCursor cursor(browser->document());
    QTextImageFormat format;
    format.setName(pictureName);
    cursor.insertImage(format);
}

std::unique_ptr<QWidget> openFloor(Section const& section)
{
    auto stack = std::make_unique<QStackedWidget>();
    stack->resize(750, 700);
    QDir const dir = section.dir();
    for (Case const& c : section.cases) {
        addDocument(*stack, dir, c.questionFileName, c.questionImage.fileName);
        addDocument(*stack, dir, c.answerFileName, c.answerImage.fileName);
    }
    stack->show();
    QApplication::processEvents();
    return stack;
}

size_t heapInUse()
{
    struct mallinfo2 const info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What an open case holds at the least: its two documents' HTML as text and the decoded picture.
qint64 contentOfCase(QDir const& dir, Case const& c)
{
    qint64 bytes = qint64(sizeof(QChar))
        * (readHTML(dir, c.questionFileName).size() + readHTML(dir, c.answerFileName).size());
    for (CaseImage const* image : { &c.questionImage, &c.answerImage })
        if (!image->fileName.isEmpty())
            bytes += QImage(dir.absoluteFilePath(image->fileName)).sizeInBytes();
    return bytes;
}

int memory(Section const& section)
{
    qint64 content = 0;
    for (Case const& c : section.cases)
        content += contentOfCase(section.dir(), c);
    size_t const before = heapInUse();
    std::unique_ptr<QWidget> const form = openInClient(section);
    size_t const after = heapInUse();
    if (form == nullptr)
        return 1;
    int const cases = section.cases.size();
    std::printf("%lld %lld\n", static_cast<long long>((after - before) / size_t(cases)),
        static_cast<long long>(content / cases));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList const args = QApplication::arguments();
    QString const mode = args.value(1);
    if (mode == QLatin1String("prepare"))
        return prepare(args.value(2), args.value(3).toInt());
    Section const section = openSection(args.value(2));
    if (!section.isValid()) {
        std::fprintf(
            stderr, "usage: praxel-bench-open prepare FOLDER CASES | client|floor|memory SECTIONFILE\n");
        return 2;
    }
    if (mode == QLatin1String("memory")) {
        logIn();
        return memory(section);
    }
    std::unique_ptr<QWidget> opened;
    if (mode == QLatin1String("client")) {
        logIn();
        // Warm: the first solution file and Qt's first widgets are not part of opening.
        openInClient(section).reset();
        CALLGRIND_START_INSTRUMENTATION;
        opened = openInClient(section);
        CALLGRIND_STOP_INSTRUMENTATION;
    } else {
        openFloor(section).reset();
        CALLGRIND_START_INSTRUMENTATION;
        opened = openFloor(section);
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    return opened == nullptr ? 1 : 0;
}
