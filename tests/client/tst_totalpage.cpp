/*
 * Checks the page that closes a section: its heading and congratulation, the optional afterword
 * document, and the three states around the transfer of answers. A test prepares the section in
 * m_learner, hands it to a local TotalPage by setSection() and then looks up the child widgets by
 * object name. The page itself neither transfers nor archives here; it emits signals, which the
 * tests record with QSignalSpy. Where a click opens a file dialog, a ModalAnswerer must be set up
 * first, because the click does not return until the dialog is closed.
 */
#include "totalpage.h"

#include "fixtures.h"
#include "modalanswerer.h"
#include "section.h"
#include "solutionregistry.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <memory>

namespace {

// The label is compared with this whole string, so a change in its markup fails the test just as a
// change in its wording does.
QString const congratulation = QStringLiteral(
    "<html><head/><body><p>Поздравляем, вы завершили раздел! Вы можете просмотреть ваши ответы, а также "
    "комментарии наставника, воспользовавшись списком слева.</p></body></html>");

// The current widget of a stack does not depend on visibility, so this also works for a page that
// was never shown.
QWidget* currentState(TotalPage& page)
{
    return page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
}

} // namespace

class TestTotalPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsHeadingCongratulationAndAfterword();
    void hidesAfterwordAreaWithoutAfterword_data();
    void hidesAfterwordAreaWithoutAfterword();
    void takesAfterwordOnlyFromSectionFolder_data();
    void takesAfterwordOnlyFromSectionFolder();
    void switchesTransferState();
    void transferButtonAsksForTransferOnly();
    void archiveButtonProposesUserAndSectionName();
    void cancelledArchiveDialogAsksForNothing();
    void chosenArchivePathIsAskedFor();

private:
    // Made anew for each test and data row. The pages are local to the tests and so are gone
    // before cleanup() releases it.
    std::unique_ptr<LearnerWithSection> m_learner;
};

void TestTotalPage::init()
{
    // The dot in the section name is needed by the archive test, which expects "Основы. Часть 1"
    // to be cut to "Основы" in the proposed file name.
    m_learner
        = std::make_unique<LearnerWithSection>(QStringLiteral("Основы. Часть 1"), QStringLiteral("Петров"));
}

void TestTotalPage::cleanup()
{
    m_learner.reset();
}

void TestTotalPage::showsHeadingCongratulationAndAfterword()
{
    // The file name goes into the section before setSection(), and the document is written under
    // that same name; the page finds the afterword through both.
    m_learner->fixture.section.totalFileName = m_learner->fixture.section.makeTotalFileName();
    QVERIFY(writeFile(m_learner->fixture.filePath(m_learner->fixture.section.totalFileName),
        htmlDocument(QStringLiteral("Послесловие"))));
    TotalPage page;
    page.setSection(m_learner->fixture.section);
    // isVisible() is false for any child of a hidden page, so the page has to be shown before
    // visibility is checked.
    page.show();

    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("label_6"))->text(), QStringLiteral("Итоги раздела"));
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("label"))->text(), congratulation);
    QVERIFY(page.findChild<QWidget*>(QStringLiteral("totalWidget"))->isVisible());
    QVERIFY(page.findChild<QTextBrowser*>(QStringLiteral("totalBrowser"))
                ->toPlainText()
                .contains(QStringLiteral("Послесловие")));
    QCOMPARE(currentState(page), page.findChild<QWidget*>(QStringLiteral("successWidget")));
}

// `named` says whether the section names an afterword at all. A null `document` means that no file
// is written, which makes the second row a name without a file.
void TestTotalPage::hidesAfterwordAreaWithoutAfterword_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("a section without afterword document") << false << QByteArray();
    QTest::newRow("an afterword document that is missing") << true << QByteArray();
    QTest::newRow("an afterword document that is plain text") << true << QByteArray("Послесловие");
    QTest::newRow("an afterword document without content")
        << true << QByteArray("<html><body></body></html>");
}

void TestTotalPage::hidesAfterwordAreaWithoutAfterword()
{
    QFETCH(bool, named);
    QFETCH(QByteArray, document);
    if (named)
        m_learner->fixture.section.totalFileName = m_learner->fixture.section.makeTotalFileName();
    // Tests for null and not for empty: an empty but non-null array would still create a file.
    if (!document.isNull())
        QVERIFY(writeFile(m_learner->fixture.filePath(m_learner->fixture.section.totalFileName), document));

    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.show();
    QVERIFY(!page.findChild<QWidget*>(QStringLiteral("totalWidget"))->isVisible());
    // Shows that the afterword area is hidden by itself and not because the whole page is.
    QVERIFY(page.findChild<QLabel*>(QStringLiteral("label"))->isVisible());
    QVERIFY(currentState(page)->isVisible());
}

// `@` in a file name stands for the learner's work folder, whose path is not known until the test
// runs. `unixFile` marks the rows that need links or pipes.
void TestTotalPage::takesAfterwordOnlyFromSectionFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("unixFile");

    QTest::newRow("an afterword named above the section folder")
        << QStringLiteral("../../secret.html") << false;
    QTest::newRow("an afterword by an absolute path") << QStringLiteral("@/secret.html") << false;
    QTest::newRow("an afterword behind a link leading out") << QStringLiteral("out.html") << true;
    QTest::newRow("a named pipe as the afterword") << QStringLiteral("pipe.html") << true;
}

void TestTotalPage::takesAfterwordOnlyFromSectionFolder()
{
    QFETCH(QString, fileName);
    QFETCH(bool, unixFile);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    fileName.replace(QLatin1Char('@'), m_learner->work.path());
    // The document outside is well formed and readable, so if its text does not appear, that is
    // because of where it lies.
    QVERIFY(writeFile(
        m_learner->work.filePath(QStringLiteral("secret.html")), htmlDocument(QStringLiteral("Секрет"))));
#ifndef Q_OS_WIN
    // The rows that use these skip where the file system has no links or pipes.
    QVERIFY(QFile::link(m_learner->work.filePath(QStringLiteral("secret.html")),
        m_learner->fixture.filePath(QStringLiteral("out.html"))));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a page
    // that simply opened it would hang.
    QVERIFY(makePipe(m_learner->fixture.filePath(QStringLiteral("pipe.html"))));
#endif
    m_learner->fixture.section.totalFileName = fileName;

    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.show();
    QVERIFY(!page.findChild<QWidget*>(QStringLiteral("totalWidget"))->isVisible());
    // The text must not have been loaded at all; a hidden browser that holds it would fail too.
    QVERIFY(!page.findChild<QTextBrowser*>(QStringLiteral("totalBrowser"))
                 ->toPlainText()
                 .contains(QStringLiteral("Секрет")));
}

// Success comes last on purpose: a page opens in that state, so checking it first would not show
// that showTransferSuccess() does anything.
void TestTotalPage::switchesTransferState()
{
    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.showTransferError();
    QCOMPARE(currentState(page), page.findChild<QWidget*>(QStringLiteral("transferErrorWidget")));
    page.showArchiveOffer();
    QCOMPARE(currentState(page), page.findChild<QWidget*>(QStringLiteral("createArchiveWidget")));
    page.showTransferSuccess();
    QCOMPARE(currentState(page), page.findChild<QWidget*>(QStringLiteral("successWidget")));
}

void TestTotalPage::transferButtonAsksForTransferOnly()
{
    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.showTransferError();
    page.show();
    // SIGNAL() is matched as text at run time, so a renamed signal still compiles here and shows
    // up as a failing count.
    QSignalSpy transfer(&page, SIGNAL(requestedTransfer()));
    QSignalSpy archive(&page, SIGNAL(requestedArchiveSave(QString)));

    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("transferButton")), Qt::LeftButton);

    QCOMPARE(transfer.size(), 1);
    QVERIFY(archive.isEmpty());
}

// Looks at the file dialog from inside the handler, while it is open, and closes it; the values
// are compared after the click has returned.
void TestTotalPage::archiveButtonProposesUserAndSectionName()
{
    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.showArchiveOffer();
    page.show();
    QString caption;
    QStringList proposed;
    QStringList filters;
    ModalAnswerer answerer;
    // The lambda writes to the three locals by reference. They are declared before the answerer
    // and so outlive it.
    answerer.handleDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr) {
            caption = dialog->windowTitle();
            proposed = dialog->selectedFiles();
            filters = dialog->nameFilters();
        }
        // Closes whatever appeared, even if it is no file dialog, since the click would otherwise
        // never return. The strings then stay empty and the comparisons fail.
        widget->close();
    });

    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("archiveButton")), Qt::LeftButton);

    // Zero means that the handler was used, so a dialog did open.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(caption, QStringLiteral("Путь к архиву"));
    // The section name is read as a file name: it ends at its first dot.
    QCOMPARE(proposed, QStringList { QDir::homePath() + QStringLiteral("/Петров Основы.zip") });
    QCOMPARE(filters, QStringList { QStringLiteral("Архив (*.zip)") });
}

// Without the check of pending(), this test would also pass if the button did nothing, because
// both spies would be empty then as well.
void TestTotalPage::cancelledArchiveDialogAsksForNothing()
{
    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.showArchiveOffer();
    page.show();
    QSignalSpy archive(&page, SIGNAL(requestedArchiveSave(QString)));
    QSignalSpy transfer(&page, SIGNAL(requestedTransfer()));
    ModalAnswerer answerer;
    answerer.handleDialog([](QWidget* widget) { widget->close(); });

    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("archiveButton")), Qt::LeftButton);

    QCOMPARE(answerer.pending(), 0);
    QVERIFY(archive.isEmpty());
    QVERIFY(transfer.isEmpty());
}

void TestTotalPage::chosenArchivePathIsAskedFor()
{
    TotalPage page;
    page.setSection(m_learner->fixture.section);
    page.showArchiveOffer();
    page.show();
    QSignalSpy archive(&page, SIGNAL(requestedArchiveSave(QString)));
    QString const chosen = m_learner->work.filePath(QStringLiteral("ответы.zip"));
    ModalAnswerer answerer;
    answerer.chooseFile(chosen);

    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("archiveButton")), Qt::LeftButton);

    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(archive.size(), 1);
    // The first emission, and in it the first argument: the path exactly as chosen.
    QCOMPARE(archive.first().first().toString(), chosen);
}

QTEST_MAIN(TestTotalPage)
#include "tst_totalpage.moc"
