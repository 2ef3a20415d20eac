#pragma once

#include "reviewstore.h"
#include "reviewwindow.h"

#include <QString>
#include <QStringList>

#include <memory>

// Drives the review window through its widgets, as an organiser would.
namespace ReviewDrive {

template <class T> T* child(QWidget* parent, char const* name)
{
    T* const found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qWarning("no widget %s", name);
    return found;
}

// The review window on the training of `settingsPath`, with `reviewer` as its reviewer, read,
// shown and active; null when it did not open.
std::unique_ptr<ReviewWindow> openWindow(QString const& settingsPath, QString const& reviewer);
// Waits until the window has read what it is reading (a view's answer documents are read off its
// thread); false when it has not within 30 s.
bool waitUntilRead(ReviewWindow* window);
QStringList shownNames(ReviewWindow const& window);
int currentRow(ReviewWindow* window);
QString commentShown(ReviewWindow* window);
// Chooses the verdict, types the comment and presses Ctrl+Return.
void reviewShown(ReviewWindow* window, char const* verdictRadio, QString const& comment);
// The store in `folder` as it is on disk.
std::unique_ptr<ReviewStore> storeIn(QString const& folder);

} // namespace ReviewDrive
