#pragma once

#include "section.h"
#include "solutionregistry.h"

#include <QList>
#include <QWidget>

namespace Ui {
class SectionsForm;
}

class SectionWidget;
class SharedSyncBar;

// The first tab of the main window: the greeting and one entry per section found.
class SectionsForm : public QWidget {
    Q_OBJECT

public:
    explicit SectionsForm(QWidget* parent = nullptr);
    ~SectionsForm() override;

    void setUserName(QString const& name);
    // The quiet line under the list: whether the entered answers have reached the shared folder.
    void showTransferStatus(SolutionRegistry::TransferStatus const& status);
    // The line that shows the shared folder's agreement after the login; hidden at first.
    SharedSyncBar* sharedSyncBar() const;
    // The sections of the last setSections(), whether or not their entries are built yet.
    QList<Section> sections() const;

signals:
    void requestedOpen(Section section);

public slots:
    // Replaces the entries by one per section, in list order. They are built when the form is
    // next shown: at start-up the list stays hidden behind the login page.
    void setSections(QList<Section> sections);
    void updateProgress();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildEntries();

    Ui::SectionsForm* ui;
    QList<Section> listedSections;
    QList<SectionWidget*> sectionWidgets;
    SharedSyncBar* syncBar;
    bool entriesBuilt = true;
};
