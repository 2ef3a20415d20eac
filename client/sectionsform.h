#pragma once

#include "section.h"

#include <QList>
#include <QWidget>

namespace Ui {
class SectionsForm;
}

class SectionWidget;
class ShareSyncBar;

// The first tab of the main window: the greeting and one entry per section found.
class SectionsForm : public QWidget {
    Q_OBJECT

public:
    explicit SectionsForm(QWidget* parent = nullptr);
    ~SectionsForm() override;

    void setUserName(QString const& name);
    // The line that shows the shared folder's agreement after the login; hidden at first.
    ShareSyncBar* shareSyncBar() const;

signals:
    void requestedOpen(Section section);

public slots:
    // Replaces the entries by one per section, in list order.
    void setSections(QList<Section> sections);
    void updateProgress();

private:
    Ui::SectionsForm* ui;
    QList<SectionWidget*> sectionWidgets;
    ShareSyncBar* syncBar;
};
