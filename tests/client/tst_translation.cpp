/*
 * Checks which system languages give the client its English translation, and whether the login
 * page and its warning then show English or the Russian source texts. init() runs before each data
 * row and leaves a folder with a settings file. A test then installs the translator, if its row
 * asks for one, before it opens the form, so the form is built with the language already chosen.
 * The form, translator and folder are shared through members, and cleanup() takes them down in
 * that order.
 */
#include "loginform.h"
#include "settings.h"
#include "startup.h"

#include "modalanswerer.h"
#include "testfiles.h"
#include "typetext.h"

#include "workingfolder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <memory>

namespace {

QString const settingsFile = QStringLiteral("Settings.json");
QByteArray const loginSettings = R"({"loginType": "Login", "sectionsPath": "sections"})";

} // namespace

// The client's English translation against its Russian source texts: which system languages load
// one, and the login page as each language shows it.
class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void translationIsLoadedOnlyForALanguageThatHasOne_data();
    void translationIsLoadedOnlyForALanguageThatHasOne();
    void loginPageShowsTheTextsOfItsLanguage_data();
    void loginPageShowsTheTextsOfItsLanguage();
    void loginWarningIsInTheLanguageOfThePage_data();
    void loginWarningIsInTheLanguageOfThePage();

private:
    void installEnglish(bool english);
    void openForm();
    template <typename T> T* child(char const* name) const;

    std::unique_ptr<WorkingFolder> m_workDir;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<LoginForm> m_form;
};

void TestTranslation::init()
{
    // The folder comes first because settingsFile is a relative name, which is resolved against
    // the current folder.
    m_workDir = std::make_unique<WorkingFolder>();
    QVERIFY(writeFile(settingsFile, loginSettings));
    settings() = TrainingSettings(settingsFile);
}

void TestTranslation::cleanup()
{
    // The form goes while its translator and folder still exist. A row without English leaves
    // m_translator null, hence the check, and the application is made to let go of the translator
    // before it is deleted.
    m_form.reset();
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_workDir.reset();
}

void TestTranslation::installEnglish(bool english)
{
    // Nothing is installed for the Russian rows: tr() hands back the source text when no
    // translator has it, so the page stays Russian.
    if (!english)
        return;
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(loadClientTranslation(*m_translator, QLocale(QLocale::English, QLocale::UnitedStates)));
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));
}

void TestTranslation::openForm()
{
    // The settings are read before the form is made and applied only once the window is exposed;
    // the tests look at the widgets after both.
    readSettings();
    m_form = std::make_unique<LoginForm>(nullptr);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->applySettings();
}

template <typename T> T* TestTranslation::child(char const* name) const
{
    // Matches object name and type, so a widget that changed its class is not found either.
    // qFatal() ends the program, so callers use the result without a null check.
    T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

void TestTranslation::translationIsLoadedOnlyForALanguageThatHasOne_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("an American English system loads the English translation")
        << QLocale(QLocale::English, QLocale::UnitedStates) << true;
    QTest::newRow("a British English system loads it too")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << true;
    QTest::newRow("a Russian system has none: the source texts stay")
        << QLocale(QLocale::Russian, QLocale::Russia) << false;
    QTest::newRow("a German system has none and stays Russian")
        << QLocale(QLocale::German, QLocale::Germany) << false;
}

void TestTranslation::translationIsLoadedOnlyForALanguageThatHasOne()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, loaded);
    // This translator is never installed, so the row leaves the application's language alone.
    // isEmpty() backs up the return value: a refused language must leave nothing loaded.
    QTranslator translator;
    QCOMPARE(loadClientTranslation(translator, locale), loaded);
    QCOMPARE(translator.isEmpty(), !loaded);
}

void TestTranslation::loginPageShowsTheTextsOfItsLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("enterButton");
    QTest::addColumn<QString>("loginLabel");
    QTest::addColumn<QString>("firstGroupItem");
    QTest::addColumn<QString>("outOfListItem");
    QTest::newRow("without a translation the Russian texts are unchanged")
        << false << QStringLiteral("Войти") << QStringLiteral("Логин:") << QStringLiteral("* Группа *")
        << QStringLiteral("* Вне списка *");
    QTest::newRow("the English translation shows the English texts")
        << true << QStringLiteral("Enter") << QStringLiteral("Login:") << QStringLiteral("* Group *")
        << QStringLiteral("* Not on the list *");
}

void TestTranslation::loginPageShowsTheTextsOfItsLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, enterButton);
    QFETCH(QString, loginLabel);
    QFETCH(QString, firstGroupItem);
    QFETCH(QString, outOfListItem);
    installEnglish(english);
    // Written before the form opens. The group's own name is not compared, as it is data; items 0
    // and 1 are expected to be texts of the page, which follow the language.
    QVERIFY(writeFile(QStringLiteral("localData/Groups.json"),
        R"({"groups": [{"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики",
            "userNames": ["Волков"]}]})"));
    openForm();

    QCOMPARE(child<QPushButton>("enterButton")->text(), enterButton);
    QCOMPARE(child<QLabel>("label")->text(), loginLabel);
    auto const* groups = child<QComboBox>("groupNameComboBox");
    // itemText() returns an empty string for a missing index, so the count is checked first to
    // tell a short list from a wrong text.
    QVERIFY(groups->count() >= 2);
    QCOMPARE(groups->itemText(0), firstGroupItem);
    QCOMPARE(groups->itemText(1), outOfListItem);
}

void TestTranslation::loginWarningIsInTheLanguageOfThePage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("without a translation the Russian warning is unchanged")
        << false << QStringLiteral("Пустое имя пользователя") << QStringLiteral("Пожалуйста, введите логин.");
    QTest::newRow("the English translation shows the English warning")
        << true << QStringLiteral("Empty user name") << QStringLiteral("Please enter your login.");
}

void TestTranslation::loginWarningIsInTheLanguageOfThePage()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    QFETCH(QString, text);
    installEnglish(english);
    openForm();

    // A login of spaces only: Enter is offered, and the login is refused.
    typeText(child<QLineEdit>("userNameEdit"), QStringLiteral("   "));
    // Set up before the click, because a modal box keeps mouseClick() from returning until the box
    // is closed.
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>("enterButton"), Qt::LeftButton);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, title);
    QCOMPARE(answerer.boxes().first().text, text);
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
