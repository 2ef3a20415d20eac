/*
 * Leads from a menu command to an open settings form, and from a saved form to the sections
 * folder. The askFor methods only pick a path; newTraining() and editSettings() do the work and
 * can be called without a file dialog. newTraining() lays the folder out first and then goes
 * through editSettings() like an existing training. m_settingsPath remembers the current training
 * between commands, and m_form the one form that may be open.
 */
#include "trainingactions.h"

#include "desktophelpers.h"
#include "recordcheck.h"
#include "traininglayout.h"
#include "trainingsettings.h"
#include "trainingsettingsform.h"
#include "trainingtexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace {

QString native(QString const& path)
{
    return QDir::toNativeSeparators(path);
}

// Builds the text for a failed layout. For SettingsExist it names the folder that holds the file,
// otherwise the path that failed; None gives an empty string.
QString layoutFailureText(LayoutResult const& result)
{
    switch (result.failure) {
    case LayoutResult::SettingsExist:
        return TrainingTexts::settingsExistText().arg(native(QFileInfo(result.path).absolutePath()));
    case LayoutResult::FolderNotMade:
        return TrainingTexts::folderNotMadeText().arg(native(result.path));
    case LayoutResult::WriteFailed:
        return withReason(
            TrainingTexts::layoutWriteFailedText().arg(native(result.path)), result.writeFailure);
    case LayoutResult::None:
        break;
    }
    return QString();
}

} // namespace

TrainingActions::TrainingActions(QWidget* window, FolderOpener openSectionsFolder)
    : QObject(window)
    , m_window(window)
    , m_openSectionsFolder(std::move(openSectionsFolder))
{
}

void TrainingActions::askForNewTraining()
{
    // The dialog starts in the folder of the current training, or in the home folder when there is
    // none.
    QString const folder
        = QFileDialog::getExistingDirectory(m_window, TrainingTexts::newTrainingFolderTitle(),
            m_settingsPath.isEmpty() ? QDir::homePath() : QFileInfo(m_settingsPath).absolutePath());
    if (!folder.isEmpty())
        newTraining(folder);
}

TrainingSettingsForm* TrainingActions::newTraining(QString const& folder)
{
    LayoutResult const result = layOutTraining(folder);
    if (!result.ok()) {
        warn(TrainingTexts::newTrainingTitle(), layoutFailureText(result));
        return nullptr;
    }
    QString const settingsPath = QDir(folder).absoluteFilePath(TrainingLayout::settingsFileName());
    TrainingSettingsForm* const form = editSettings(settingsPath);
    if (form != nullptr)
        openSectionsOf(form);
    return form;
}

void TrainingActions::askForSettings()
{
    // A remembered settings file is opened without asking; the file dialog appears only when there
    // is none.
    QString path = m_settingsPath;
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(
            m_window, TrainingTexts::settingsFileTitle(), QDir::homePath(), TrainingTexts::settingsFilter());
    if (!path.isEmpty())
        editSettings(path);
}

TrainingSettingsForm* TrainingActions::editSettings(QString const& settingsPath)
{
    TrainingSettings settings(QFileInfo(settingsPath).absoluteFilePath());
    QFileInfo const file(settingsPath);
    if (file.exists() || file.isSymLink()) {
        // A file that does not read would be replaced by the form's defaults on save.
        QJsonObject object;
        QString problem;
        if (!readRecordForCheck(settingsPath, object, problem)) {
            warn(TrainingTexts::settingsTitle(),
                TrainingTexts::settingsUnreadableText().arg(native(settingsPath), problem));
            return nullptr;
        }
        settings.readWithoutFolderCheck();
    }
    // Set only after the checks above, so a file that does not read never replaces the current
    // training.
    m_settingsPath = settings.filePath;
    // Only one form exists at a time. m_form is a QPointer and turns null when a closed form
    // deletes itself, which makes this delete harmless then.
    delete m_form;
    m_form = new TrainingSettingsForm(settings, m_window);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_form, &QDialog::accepted, this, [this] { openSectionsOf(m_form); });
    // open() returns at once, so the caller gets a live form and the outcome arrives later through
    // the accepted signal.
    m_form->open();
    return m_form;
}

void TrainingActions::openSectionsOf(TrainingSettingsForm const* form)
{
    // The settings are read from the file again, not taken from the form's fields, so the folder
    // opened is the one that was saved. An empty setting or a folder that is not there opens
    // nothing.
    TrainingSettings settings(form->settingsPath());
    if (!settings.readWithoutFolderCheck())
        return;
    QString const folder = form->resolved(settings.sectionsPath);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_openSectionsFolder(folder);
}

void TrainingActions::warn(QString const& title, QString const& text)
{
    showMessageBox(m_window, QMessageBox::Warning, title, text, QMessageBox::Ok);
}
