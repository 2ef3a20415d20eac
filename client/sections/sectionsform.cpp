/*
 * Fills the page that greets the user and lists the sections, with a status line on how far the
 * answers have got to the shared folder. New sections are only stored at first; their entry
 * widgets are made at once if the form is visible, otherwise by the next show event, and one flag
 * keeps the two paths from building twice. A click in an entry leaves the form as its own
 * requestedOpen signal. The status text is worked out by free functions that touch no widget.
 */
#include "sectionsform.h"

#include "ui_sectionsform.h"

#include "sectionwidget.h"
#include "sharedsyncbar.h"

#include <QBoxLayout>
#include <QCoreApplication>

#include <utility>

namespace {
QString greeting()
{
    return QCoreApplication::translate("SectionsForm", "Здравствуйте, %1!");
}
} // namespace

SectionsForm::SectionsForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SectionsForm)
{
    ui->setupUi(this);
    ui->transferStatusLabel->hide();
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
    ui->greetingsLabel->setText(greeting().arg(name));
}

namespace {

enum class PluralForm { One, Few, Many };

// The last two digits are needed because 11 to 14 break the pattern of the last digit: 21 gives
// One and 22 Few, but 11 and 112 give Many.
PluralForm russianPluralForm(int n)
{
    int const lastTwo = n % 100;
    int const last = n % 10;
    if (last == 1 && lastTwo != 11)
        return PluralForm::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return PluralForm::Few;
    return PluralForm::Many;
}

QString waitingText(int waiting, bool failed)
{
    QString text;
    switch (russianPluralForm(waiting)) {
    case PluralForm::One:
        text = SectionsForm::tr("%1 ответ ждёт передачи");
        break;
    case PluralForm::Few:
        text = SectionsForm::tr("%1 ответа ждут передачи");
        break;
    case PluralForm::Many:
        text = SectionsForm::tr("%1 ответов ждут передачи");
        break;
    }
    // The number goes in first, so that the finished phrase can be put whole into the longer
    // message when the last transfer failed.
    text = text.arg(waiting);
    return failed ? SectionsForm::tr("%1 — сетевая папка недоступна").arg(text) : text;
}

QString transferText(SolutionRegistry::TransferStatus const& status)
{
    using Shared = SolutionRegistry::TransferStatus::Shared;
    switch (status.shared) {
    // An empty text makes showTransferStatus hide the label.
    case Shared::None:
    case Shared::Agreeing:
        return QString();
    case Shared::Unreachable:
        return SectionsForm::tr(
            "Сетевая папка недоступна: ответы остаются на этом компьютере до следующего входа");
    case Shared::Reachable:
        break;
    }
    if (status.waiting > 0)
        return waitingText(status.waiting, status.lastFailed);
    return SectionsForm::tr("Все ответы переданы, %1")
        .arg(status.lastTransfer.toString(QStringLiteral("HH:mm")));
}

} // namespace

void SectionsForm::showTransferStatus(SolutionRegistry::TransferStatus const& status)
{
    QString const text = transferText(status);
    ui->transferStatusLabel->setText(text);
    ui->transferStatusLabel->setVisible(!text.isEmpty());
}

QList<Section> SectionsForm::sections() const
{
    return listedSections;
}

void SectionsForm::setSections(QList<Section> sections)
{
    // A deleted widget leaves its layout by itself; the list must be cleared too, or
    // updateProgress would call freed entries.
    qDeleteAll(sectionWidgets);
    sectionWidgets.clear();
    listedSections = std::move(sections);
    entriesBuilt = false;
    if (isVisible())
        buildEntries();
}

void SectionsForm::showEvent(QShowEvent* event)
{
    // Show events also come when a minimized window is restored; the flag keeps those from adding
    // the entries again.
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
