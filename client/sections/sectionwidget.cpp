/*
 * Fills one box of the section list and keeps its progress and feedback mark in step with two
 * registries. setSection() stores the section, fills the labels and sets the bar's range, then
 * calls updateProgress(), which reads the local solution and picks the button text. A change
 * signalled by FeedbackRegistry reaches updateFeedbackMark() when it concerns the stored section.
 * The box has a fixed size, so a change of the description or the feedback line has to be followed
 * by fitBox().
 */
#include "sectionwidget.h"

#include <QCoreApplication>

#include "ui_sectionwidget.h"

#include "answersprint.h"
#include "feedbackregistry.h"
#include "solutionregistry.h"

namespace {
// A function rather than a constant, so that the text is looked up at each call, with the
// translator installed by then. Free functions have no tr(), hence the context given by name.
QString noDescription()
{
    return QCoreApplication::translate("SectionWidget", "отсутствует");
}
QString titleWord()
{
    return QCoreApplication::translate("SectionWidget", "Раздел ");
}
QString continueText()
{
    return QCoreApplication::translate("SectionWidget", "Продолжить");
}
QString viewText()
{
    return QCoreApplication::translate("SectionWidget", "Просмотреть");
}
QString const completeStyleSheet = QStringLiteral("QProgressBar {\n"
                                                  "    border: 2px solid grey;\n"
                                                  "    border-radius: 5px;\n"
                                                  "    text-align: center;\n"
                                                  "}\n"
                                                  "\n"
                                                  "QProgressBar::chunk {\n"
                                                  "    background-color: rgb(15, 255, 60);\n"
                                                  "    width: 20px;\n"
                                                  "}");
} // namespace

SectionWidget::SectionWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SectionWidget)
{
    ui->setupUi(this);
    connect(ui->enterButton, &QPushButton::clicked, this, &SectionWidget::requestOpen);
    connect(ui->printButton, &QPushButton::clicked, this, &SectionWidget::printAnswers);
    connect(ui->pdfButton, &QPushButton::clicked, this, &SectionWidget::saveAnswersAsPdf);
    // Only a finished section has all its answers to print; the others look as they always did.
    ui->printButton->hide();
    ui->pdfButton->hide();
    ui->feedbackLabel->hide();
    // The lambda reads the section's id when the signal comes, so one connection serves whatever
    // setSection() stored last. With this as context, the connection ends with the widget.
    connect(FeedbackRegistry::notifier(), &FeedbackRegistry::Notifier::changed, this,
        [this](QUuid const& sectionId) {
            if (sectionId == section.id)
                updateFeedbackMark();
        });
}

SectionWidget::~SectionWidget()
{
    // Frees only the struct of pointers; the child widgets belong to their Qt parents.
    delete ui;
}

void SectionWidget::setSection(Section const& newSection)
{
    section = newSection;
    ui->descriptionLabel->setText(section.description.isEmpty() ? noDescription() : section.description);
    ui->questionsNumLabel->setText(QString::number(section.cases.size()));
    // A group box takes "&" for the mark of a shortcut letter; doubled, it is shown as it is.
    QString const shownName = QString(section.name).replace(QLatin1Char('&'), QStringLiteral("&&"));
    // A section named A & B gets the title Раздел "A && B", which is drawn with a single
    // ampersand.
    ui->groupBox->setTitle(titleWord() + QLatin1Char('"') + shownName + QLatin1Char('"'));

    // The box takes the height its wrapped description needs and keeps it.
    ui->descriptionLabel->adjustSize();
    ui->descriptionLabel->setFixedSize(ui->descriptionLabel->sizeHint());
    // Settled before fitBox(), since a hidden label takes no room in the layout and the size hint
    // depends on it.
    ui->feedbackLabel->setVisible(FeedbackRegistry::hasUnseen(section.id));
    fitBox();

    ui->progressBar->setMinimum(0);
    ui->progressBar->setValue(0);
    ui->progressBar->setMaximum(section.cases.size());
    updateProgress();
}

void SectionWidget::updateProgress()
{
    // An answer entered again may leave the feedback on its old text behind.
    updateFeedbackMark();
    using namespace SolutionRegistry;
    if (!hasSolution(Local, section.id))
        return;
    Solution const& solution = solutionAt(Local, section.id);
    if (!solution.isValid())
        return;
    int const finalAnswers = solution.finalAnswersNum();
    // With 5 cases and 3 final answers the bar shows 3 and the button offers to continue; at 5 the
    // value equals the maximum and showComplete() runs. The maximum must therefore be set first,
    // as setSection() does.
    ui->progressBar->setValue(finalAnswers);
    if (finalAnswers == ui->progressBar->maximum())
        showComplete();
    else
        ui->enterButton->setText(continueText());
}

void SectionWidget::fitBox()
{
    ui->groupBox->adjustSize();
    ui->groupBox->setFixedSize(ui->groupBox->sizeHint());
}

void SectionWidget::updateFeedbackMark()
{
    bool const unseen = FeedbackRegistry::hasUnseen(section.id);
    // isVisibleTo() tells whether the label would show along with this widget; isVisible() would
    // be false for as long as the widget itself is not on screen.
    if (unseen == ui->feedbackLabel->isVisibleTo(this))
        return;
    ui->feedbackLabel->setVisible(unseen);
    fitBox();
}

void SectionWidget::showComplete()
{
    ui->enterButton->setText(viewText());
    ui->printButton->show();
    ui->pdfButton->show();
    // A style sheet resets the font the form gave the bar.
    QFont const font = ui->progressBar->font();
    ui->progressBar->setStyleSheet(completeStyleSheet);
    ui->progressBar->setFont(font);
}

void SectionWidget::requestOpen()
{
    emit requestedOpen(section);
}

void SectionWidget::printAnswers()
{
    AnswersPrint::printAnswers(this, section);
}

void SectionWidget::saveAnswersAsPdf()
{
    AnswersPrint::saveAnswersAsPdf(this, section);
}
