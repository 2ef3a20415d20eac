#include "sectionsform.h"

#include "ui_sectionsform.h"

#include "sectionwidget.h"
#include "sharedsyncbar.h"

#include <QBoxLayout>

#include <utility>

namespace {
QString const greeting = QStringLiteral("Здравствуйте, %1!");
} // namespace

SectionsForm::SectionsForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SectionsForm)
{
    ui->setupUi(this);
    syncBar = new SharedSyncBar(this);
    syncBar->hide();
    // Below the greeting, above the list.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, syncBar);
}

SharedSyncBar* SectionsForm::sharedSyncBar() const
{
    return syncBar;
}

SectionsForm::~SectionsForm()
{
    delete ui;
}

void SectionsForm::setUserName(QString const& name)
{
    ui->greetingsLabel->setText(greeting.arg(name));
}

QList<Section> SectionsForm::sections() const
{
    return listedSections;
}

void SectionsForm::setSections(QList<Section> sections)
{
    qDeleteAll(sectionWidgets);
    sectionWidgets.clear();
    listedSections = std::move(sections);
    entriesBuilt = false;
    if (isVisible())
        buildEntries();
}

void SectionsForm::showEvent(QShowEvent* event)
{
    if (!entriesBuilt)
        buildEntries();
    QWidget::showEvent(event);
}

// Each entry takes the progress the registry holds now, so a refresh before it was no loss.
void SectionsForm::buildEntries()
{
    entriesBuilt = true;
    for (Section const& section : qAsConst(listedSections)) {
        auto* entry = new SectionWidget(this);
        entry->setSection(section);
        sectionWidgets.append(entry);
        ui->sectionsList->layout()->addWidget(entry);
        connect(entry, &SectionWidget::requestedOpen, this, &SectionsForm::requestedOpen);
        // Children added to a visible form are not shown with it.
        entry->show();
    }
}

void SectionsForm::updateProgress()
{
    for (SectionWidget* entry : sectionWidgets)
        entry->updateProgress();
}
