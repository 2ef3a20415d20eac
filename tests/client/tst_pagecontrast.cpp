/*
 * Measures how clearly thirteen labels on the client's pages stand out from their background under
 * a light and a dark palette. A table of page kinds and label names is crossed with both palettes;
 * each row builds a learner with a section, makes and shows the page, and reads the colours from
 * what the label paints. The application palette, the settings and the solution registry are
 * shared by the whole process, so they are put back after each row.
 */
#include "mentoranswerpage.h"
#include "questionpage.h"
#include "sectionsform.h"
#include "sectionwidget.h"
#include "settings.h"
#include "solutionregistry.h"
#include "totalpage.h"
#include "trainingform.h"

#include "contrast.h"
#include "fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <memory>

// The pages' headings and notes are read on the light palette and on a dark one: text and
// background are measured in the pixels the label paints, and their contrast is held to the
// 4.5 : 1 that the web's guidelines ask of body text.
namespace {

// The comparison is inclusive. By the guidelines' formula #767676 on white gives about 4.54 and
// passes, while #777777 gives about 4.48 and fails.
double const leastContrast = 4.5;

} // namespace

class TestPageContrast : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelsKeepTheirContrast_data();
    void labelsKeepTheirContrast();

private:
    // The page of that kind for the fixture's section, shown.
    std::unique_ptr<QWidget> makePage(QString const& kind);

    std::unique_ptr<LearnerWithSection> m_learner;
    QPalette m_palette;
};

void TestPageContrast::init()
{
    SolutionRegistry::resetForTests();
    m_palette = QApplication::palette();
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Первый"));
}

// Runs after a failed row too, so a dark palette does not leak into the next one. The page is a
// local of the test function and is gone before the learner is released here.
void TestPageContrast::cleanup()
{
    m_learner.reset();
    QApplication::setPalette(m_palette);
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

// Gives null when the page refuses the section or the case. A kind that matches no branch ends up
// as the total page, so a misspelt kind in the table is not reported here.
std::unique_ptr<QWidget> TestPageContrast::makePage(QString const& kind)
{
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    Section const& section = m_learner->fixture.section;
    if (kind == QLatin1String("form")) {
        auto form = std::make_unique<TrainingForm>();
        // The move is spelled out because a conditional expression, unlike a plain returned local,
        // would try to copy the pointer.
        return form->setSection(section) ? std::move(form) : nullptr;
    }
    if (kind == QLatin1String("question")) {
        auto page = std::make_unique<QuestionPage>();
        return page->setCase(section, c) ? std::move(page) : nullptr;
    }
    if (kind.startsWith(QLatin1String("mentor"))) {
        auto page = std::make_unique<MentorAnswerPage>();
        if (!page->setCase(section, c))
            return nullptr;
        if (kind != QLatin1String("mentor")) {
            FeedbackEntry entry;
            // Both verdict kinds end in "passed", so the longer ending is the one tested: "mentor
            // passed" does not match it and gets Passed.
            entry.verdict = kind.endsWith(QLatin1String("not passed")) ? Verdict::NotPassed : Verdict::Passed;
            entry.comment = QStringLiteral("Хорошо.");
            page->setFeedback(&entry);
        }
        return page;
    }
    if (kind == QLatin1String("sections")) {
        auto form = std::make_unique<SectionsForm>();
        form->setSections({ section });
        return form;
    }
    if (kind == QLatin1String("section entry")) {
        auto entry = std::make_unique<SectionWidget>();
        entry->setSection(section);
        return entry;
    }
    auto page = std::make_unique<TotalPage>();
    page->setSection(section);
    return page;
}

void TestPageContrast::labelsKeepTheirContrast_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");
    struct Row {
        char const* what;
        char const* page;
        char const* label;
    };
    Row const rows[] = {
        { "the section's title", "form", "titleLabel" },
        { "the instruction's heading", "form", "label_2" },
        { "the case's heading on its question", "question", "titleLabel" },
        { "the heading over the answer", "question", "label" },
        { "the note on a lost answer", "question", "lostAnswerLabel" },
        { "the note on a restored draft", "question", "restoredDraftLabel" },
        { "the heading of the mentor's answer", "mentor", "titleLabel" },
        { "the heading of the total page", "total", "label_6" },
        { "the mentor's verdict on a passed answer", "mentor passed", "feedbackVerdictLabel" },
        { "the mentor's verdict on an answer not passed", "mentor not passed", "feedbackVerdictLabel" },
        { "the mark of new feedback in the list", "section entry", "feedbackLabel" },
        { "the state of the draft under the answer", "question", "draftStateLabel" },
        { "the line on where the answers are", "sections", "transferStatusLabel" },
    };
    // Thirteen labels on two palettes make 26 rows, named like "the section's title on the dark
    // palette".
    for (bool const dark : { false, true })
        for (Row const& row : rows)
            QTest::newRow(qPrintable(
                QStringLiteral("%1 on the %2 palette")
                    .arg(QLatin1String(row.what), dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                << dark << QString::fromLatin1(row.page) << QString::fromLatin1(row.label);
}

void TestPageContrast::labelsKeepTheirContrast()
{
    QFETCH(bool, dark);
    QFETCH(QString, page);
    QFETCH(QString, label);
    // Set before the page is made, so that colours the page picks while it is built come from the
    // dark palette too. A light row sets nothing and uses the palette the application started
    // with.
    if (dark)
        QApplication::setPalette(darkPalette());
    std::unique_ptr<QWidget> const shown = makePage(page);
    QVERIFY(shown != nullptr);
    shown->resize(900, 700);
    shown->show();
    // Labels are found by object name, so renaming one in a form must be followed in the table
    // above.
    auto* text = shown->findChild<QLabel*>(label);
    QVERIFY(text != nullptr);
    // The notes are shown only when there is something to say: here they are shown to be seen.
    if (text->text().isEmpty())
        text->setText(QStringLiteral("Восстановлен несохранённый текст от 01.01.2027 10:00."));
    text->show();
    // The colours come from painted pixels, so the window has to be on the screen before they are
    // read.
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    ShownColours const colours = shownColours(text);

    QVERIFY2(contrastRatio(colours.text, colours.background) >= leastContrast,
        qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                       .arg(colours.text.name(), colours.background.name())
                       .arg(contrastRatio(colours.text, colours.background), 0, 'f', 2)));
}

QTEST_MAIN(TestPageContrast)
#include "tst_pagecontrast.moc"
