/*
 * Drives a CaseBrowser with mouse clicks and checks what a click on a link does: http and https
 * links go to the desktop's URL handler, the other tested schemes and a relative link do nothing,
 * and an anchor scrolls. init() puts a UrlCatcher behind QDesktopServices before a test, so that
 * opened URLs land in its list instead of reaching real programs, and cleanup() takes it away
 * again. Both link tests compare the browser's HTML before and after the click, since a followed
 * link would replace the document.
 */
#include "casebrowser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <memory>

// Stands in for the system's browser and file manager.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(QUrl const& url) { opened.append(url); }
};

namespace {

// Schemes that must be ignored are caught too: if the browser did forward a file or mail link, it
// would show up in the catcher and fail the test.
QStringList const schemes = { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
    QStringLiteral("mailto"), QStringLiteral("ftp") };

// Clicks the first character of the block that holds `text`.
void clickText(CaseBrowser& browser, QString const& text)
{
    QTextBlock const block = browser.document()->find(text).block();
    QTextCursor cursor(browser.document());
    cursor.setPosition(block.position() + 1);
    // cursorRect() answers in viewport coordinates, which is why the click goes to the viewport.
    // One past the block's start moves the point off the left edge and into the link's text.
    QPoint const point = browser.cursorRect(cursor).center();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace

class TestCaseBrowser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkNeverReplacesTheDocument_data();
    void linkNeverReplacesTheDocument();
    void anchorLinkScrollsToItsTarget();

private:
    std::unique_ptr<UrlCatcher> m_catcher;
};

void TestCaseBrowser::init()
{
    m_catcher = std::make_unique<UrlCatcher>();
    for (QString const& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, m_catcher.get(), "open");
}

void TestCaseBrowser::cleanup()
{
    // The handlers are removed before the catcher they point to is destroyed.
    for (QString const& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    m_catcher.reset();
}

void TestCaseBrowser::linkNeverReplacesTheDocument_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opened");

    QTest::newRow("a web link opens in the system's browser")
        << QStringLiteral("https://example.org/page") << true;
    QTest::newRow("a plain http link as well") << QStringLiteral("http://example.org/") << true;
    QTest::newRow("a link to another document is ignored") << QStringLiteral("other.html") << false;
    QTest::newRow("a link to a local file is ignored") << QStringLiteral("file:///etc/hostname") << false;
    QTest::newRow("a mail link is ignored") << QStringLiteral("mailto:someone@example.org") << false;
    QTest::newRow("a file transfer link is ignored") << QStringLiteral("ftp://example.org/file") << false;
}

void TestCaseBrowser::linkNeverReplacesTheDocument()
{
    QFETCH(QString, href);
    QFETCH(bool, opened);

    CaseBrowser browser;
    browser.resize(400, 300);
    browser.setHtml(
        QStringLiteral("<p>Текст кейса</p><p><a href=\"%1\">Ссылка для проверки</a></p>").arg(href));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QString const before = browser.toHtml();

    clickText(browser, QStringLiteral("Ссылка для проверки"));

    QCOMPARE(m_catcher->opened, opened ? QList<QUrl> { QUrl(href) } : QList<QUrl>());
    QCOMPARE(browser.toHtml(), before);
    // setHtml() leaves the source empty; navigating to a URL would set it.
    QVERIFY(browser.source().isEmpty());
}

void TestCaseBrowser::anchorLinkScrollsToItsTarget()
{
    QString html = QStringLiteral("<p><a href=\"#end\">К концу</a></p>");
    // 80 paragraphs overflow the 200 pixel high view; without overflow the scroll bar could not
    // leave 0.
    for (int i = 0; i < 80; ++i)
        html += QStringLiteral("<p>Абзац %1</p>").arg(i);
    html += QStringLiteral("<p><a name=\"end\"></a>Конец</p>");

    CaseBrowser browser;
    browser.resize(400, 200);
    browser.setHtml(html);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QString const before = browser.toHtml();

    clickText(browser, QStringLiteral("К концу"));

    QVERIFY(browser.verticalScrollBar()->value() > 0);
    QCOMPARE(browser.toHtml(), before);
    QVERIFY(m_catcher->opened.isEmpty());
}

QTEST_MAIN(TestCaseBrowser)
#include "tst_casebrowser.moc"
