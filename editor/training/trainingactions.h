#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TrainingSettingsForm;
class QWidget;

// What the editor's menu does for a training as a whole: "Новое обучение…" lays out a training
// folder and opens its settings; "Настройки обучения…" opens the settings form of the training
// last made or opened here, or of a settings file the organiser picks. The forms open beside the
// window (not blocking it); a saved form opens the training's sections folder in the window.
class TrainingActions : public QObject {
    Q_OBJECT

public:
    using FolderOpener = std::function<bool(QString const&)>;
    TrainingActions(QWidget* window, FolderOpener openSectionsFolder);

    // After the folder dialog: lays out the training in `folder`, opens its sections folder and
    // its settings form. Null after a warning.
    TrainingSettingsForm* newTraining(QString const& folder);
    // The settings form of the settings file `settingsPath`; null after a warning (a file that
    // is there but does not read).
    TrainingSettingsForm* editSettings(QString const& settingsPath);

    // The settings file the last form was opened on; empty before.
    QString currentSettings() const { return m_settingsPath; }
    void setCurrentSettings(QString const& settingsPath) { m_settingsPath = settingsPath; }

    void askForNewTraining();
    void askForSettings();

private:
    void openSectionsOf(TrainingSettingsForm const* form);
    void warn(QString const& title, QString const& text);

    QWidget* m_window;
    FolderOpener m_openSectionsFolder;
    QString m_settingsPath;
    QPointer<TrainingSettingsForm> m_form;
};
