// What the editor writes, read back by the client's own training form.

#include "editorfixture.h"
#include "editorwindow.h"
#include "fixtures.h"
#include "mentoranswerpage.h"
#include "questionpage.h"
#include "section.h"
#include "settingsplace.h"
#include "trainingform.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// A width and height of 0 leave the picture at its own size: the 40 by 30 picture placed this way
// is later expected as "40x30".
CaseImage placed(VertAlign vertical, HorAlign horizontal, int width = 0, int height = 0)
{
    CaseImage image;
    image.vertAlign = vertical;
    image.horAlign = horizontal;
    image.width = width;
    image.height = height;
    return image;
}

// Looks from the first block up to, but not including, the second. An invalid block as the end
// means the end of the document, and blocks of white space alone do not count as text.
bool hasTextBetween(QTextBlock from, QTextBlock const& to)
{
    for (; from.isValid() && from != to; from = from.next())
        if (!from.text().trimmed().isEmpty())
            return true;
    return false;
}

// Where a page shows its picture: "Top Left 40x30" (before or after all the text, its block's
// alignment, the image's size), or "none".
QString pictureShown(QTextDocument* document)
{
    // Stops at the first picture found, so a document with several is described by that one alone.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            // For a fragment of plain text the conversion gives an invalid format, which is how
            // pictures are told from words.
            QTextImageFormat const image = it.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            // The picture's own block is left out on both sides, so words beside the picture in
            // the same paragraph count as neither before nor after.
            bool const textBefore = hasTextBetween(document->begin(), block);
            bool const textAfter = hasTextBetween(block.next(), QTextBlock());
            // "Middle" covers two cases: text on both sides, and no text on either. The documents
            // here need their line of text for "Top" and "Bottom" to be told apart.
            QString const where = !textBefore && textAfter ? QStringLiteral("Top")
                : textBefore && !textAfter                 ? QStringLiteral("Bottom")
                                                           : QStringLiteral("Middle");
            // The mask drops the vertical flags, which may be set along with the horizontal ones
            // and would spoil the comparisons. Whatever is neither centred nor right counts as
            // left.
            Qt::Alignment const a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            QString const side = a == Qt::AlignHCenter ? QStringLiteral("Center")
                : a == Qt::AlignRight                  ? QStringLiteral("Right")
                                                       : QStringLiteral("Left");
            return QStringLiteral("%1 %2 %3x%4")
                .arg(where, side)
                .arg(int(image.width()))
                .arg(int(image.height()));
        }
    }
    return QStringLiteral("none");
}

// The page must have been shown before, because it makes its browser only then and findChild()
// would return null.
QTextDocument* browserOf(QWidget* page, char const* name)
{
    return page->findChild<QTextBrowser*>(QString::fromLatin1(name))->document();
}

QStringList caseItems(TrainingForm& form)
{
    QStringList items;
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    return items;
}

// Gives an empty section when the folder holds none or several, so a wrong number of sections
// shows up in the caller's comparisons.
Section onlySection(QString const& folder)
{
    QList<Section> const sections = Section::findAll(folder);
    return sections.size() == 1 ? sections.first() : Section();
}

// A section of `names` made and saved through the editor, each case with a line of text in both
// documents and no picture.
void makeSection(
    ModalAnswerer& answerer, EditorWindow& window, QString const& filePath, QStringList const& names)
{
    // The file dialog is modal, so its answer has to be set before the action that opens it.
    Drive::answerFileDialog(answerer, filePath);
    Drive::trigger(&window, "newSectionAction");
    // Nothing left pending means that the dialog really came up and took the answer.
    QCOMPARE(answerer.pending(), 0);
    Drive::retype(&window, "nameEdit", QStringLiteral("Раздел из редактора"));
    for (QString const& name : names) {
        // The new case becomes the current one, so the name and both documents typed next go to
        // it.
        Drive::click(&window, "addCaseButton");
        Drive::retype(&window, "caseNameEdit", name);
        Drive::typeDocument(&window, "questionEditor", QStringLiteral("Вопрос: ") + name);
        Drive::typeDocument(&window, "answerEditor", QStringLiteral("Ответ: ") + name);
    }
    Drive::trigger(&window, "saveAction");
}

} // namespace

// One object of this class serves all the tests, so the settings folder lasts from before the
// first window to after the last.
class TestEditorRoundTrip : public QObject {
    Q_OBJECT
    // What the windows remember goes to a folder of the test's own.
    SettingsPlace settingsPlace;

private slots:
    void threeCasesWithPicturesInEveryPlacementOpenInTheClient();
    void aChangedSectionOpensInTheClientInItsNewOrder();
};

void TestEditorRoundTrip::threeCasesWithPicturesInEveryPlacementOpenInTheClient()
{
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    // The section goes into a folder of its own under the sections folder, so finding it later
    // also needs the search to go below the top level.
    QVERIFY(QDir().mkpath(place.sectionPath(QStringLiteral("Новый"))));
    makeSection(answerer, window, place.sectionPath(QStringLiteral("Новый/Раздел.kvs")),
        { QStringLiteral("Первый"), QStringLiteral("Второй"), QStringLiteral("Третий") });

    // Six documents, six placements; one picture is given a size of its own.
    QString const picture = place.picture(QStringLiteral("схема.png"), 40, 30);
    // The entries go in pairs, question then answer. Case i takes 2i and 2i + 1, so the second
    // case, i = 1, gets entries 2 and 3: top centre at 80 by 20, and bottom left.
    QList<CaseImage> const placements { placed(Top, Left), placed(Bottom, Right), placed(Top, Center, 80, 20),
        placed(Bottom, Left), placed(Top, Right), placed(Bottom, Center) };
    for (int i = 0; i < 3; ++i) {
        Drive::selectCase(&window, i);
        Drive::choosePicture(answerer, &window, "questionEditor", picture, placements.at(2 * i));
        Drive::choosePicture(answerer, &window, "answerEditor", picture, placements.at(2 * i + 1));
    }
    Drive::trigger(&window, "saveAction");
    // The pictures and the second save raised no message box.
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(!window.isWindowModified());

    LearnerFolder working;
    Section const section = onlySection(place.sectionsPath());
    QCOMPARE(section.name, QStringLiteral("Раздел из редактора"));
    TrainingForm form;
    // From here on the client's form works from the files alone, as the section was read back from
    // the disk.
    QVERIFY(form.setSection(section));
    QCOMPARE(caseItems(form),
        QStringList({ QStringLiteral("Инструкция"), QStringLiteral("1. Кейс \"Первый\""),
            QStringLiteral("2. Кейс \"Второй\""), QStringLiteral("3. Кейс \"Третий\"") }));
    auto* pages = form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        // Page 0 is not a case's page, as the list above has an entry before the cases. Case i
        // then has its question at 1 + 2i and its answer at 2 + 2i, so the third case, i = 2, is
        // at 5 and 6.
        auto* question = qobject_cast<QuestionPage*>(pages->widget(1 + 2 * i));
        auto* answer = qobject_cast<MentorAnswerPage*>(pages->widget(2 + 2 * i));
        QVERIFY(question != nullptr && answer != nullptr);
        // Each page makes its widgets when first shown.
        pages->setCurrentWidget(question);
        pages->setCurrentWidget(answer);
        shown << pictureShown(browserOf(question, "questionBrowser"))
              << pictureShown(browserOf(answer, "answerBrowser"));
    }
    // Only the third placement carries a size. The other five show the picture's own 40 by 30.
    QCOMPARE(shown,
        QStringList({ QStringLiteral("Top Left 40x30"), QStringLiteral("Bottom Right 40x30"),
            QStringLiteral("Top Center 80x20"), QStringLiteral("Bottom Left 40x30"),
            QStringLiteral("Top Right 40x30"), QStringLiteral("Bottom Center 40x30") }));
    // The same picture chosen six times was copied once, and all six show that copy.
    QStringList pictures;
    for (Case const& c : section.cases)
        pictures << c.questionImage.fileName << c.answerImage.fileName;
    // Six names go in, and one is left only if every document refers to the same file.
    pictures.removeDuplicates();
    QCOMPARE(pictures, QStringList(QStringLiteral("схема.png")));
    // The names in the section could agree while spare copies lie beside them, so the folder is
    // checked too.
    QCOMPARE(QDir(place.sectionPath(QStringLiteral("Новый"))).entryList({ QStringLiteral("*.png") }),
        QStringList(QStringLiteral("схема.png")));
}

void TestEditorRoundTrip::aChangedSectionOpensInTheClientInItsNewOrder()
{
    EditorPlace place;
    ModalAnswerer answerer;
    {
        // The block ends the first window before the section is read, so the second window knows
        // only what was saved.
        EditorWindow window;
        window.show();
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        makeSection(answerer, window, place.sectionPath(QStringLiteral("Раздел.kvs")),
            { QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В") });
    }
    // Kept from before the change: once the case is removed and saved, this is the only place that
    // still has the names of its document files.
    Section const before = onlySection(place.sectionsPath());
    QCOMPARE(before.cases.size(), 3);
    Case const removed = before.cases.at(1);

    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    Drive::selectSection(&window, 0);
    QCOMPARE(Drive::caseNames(&window),
        QStringList({ QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В") }));
    Drive::selectCase(&window, 1);
    // The question box is modal, so the answer must be waiting before the click.
    answerer.answer(QMessageBox::Yes);
    Drive::click(&window, "removeCaseButton");
    // The answerer has served both windows, so a single box also shows that making the section
    // raised none.
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Удаление кейса"));
    QCOMPARE(answerer.boxes().at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    // No button is shown as the default, so the user has to choose one.
    QCOMPARE(answerer.boxes().at(0).shownDefault, QMessageBox::StandardButtons());
    Drive::click(&window, "addCaseButton");
    Drive::retype(&window, "caseNameEdit", QStringLiteral("Г"));
    Drive::typeDocument(&window, "questionEditor", QStringLiteral("Вопрос Г"));
    Drive::typeDocument(&window, "answerEditor", QStringLiteral("Ответ Г"));
    // Two moves take the new case to the top, giving Г, А, В. Row 1 is then А, and one move down
    // gives Г, В, А.
    Drive::click(&window, "moveUpButton");
    Drive::click(&window, "moveUpButton");
    Drive::selectCase(&window, 1);
    Drive::click(&window, "moveDownButton");
    QCOMPARE(Drive::caseNames(&window),
        QStringList({ QStringLiteral("Г"), QStringLiteral("В"), QStringLiteral("А") }));
    Drive::trigger(&window, "saveAction");
    QVERIFY(!window.isWindowModified());

    // The removed case's documents went with the save.
    QVERIFY(!QFile::exists(before.dir().absoluteFilePath(removed.questionFileName)));
    QVERIFY(!QFile::exists(before.dir().absoluteFilePath(removed.answerFileName)));
    LearnerFolder working;
    TrainingForm form;
    QVERIFY(form.setSection(onlySection(place.sectionsPath())));
    // The numbers are given by the new order, so В, third when the section was made, is now the
    // second.
    QCOMPARE(caseItems(form),
        QStringList({ QStringLiteral("Инструкция"), QStringLiteral("1. Кейс \"Г\""),
            QStringLiteral("2. Кейс \"В\""), QStringLiteral("3. Кейс \"А\"") }));
}

// The tests show real windows, so main() has to set up a full widget application first.
QTEST_MAIN(TestEditorRoundTrip)
#include "tst_editorroundtrip.moc"
