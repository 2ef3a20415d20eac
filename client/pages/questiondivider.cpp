#include "questiondivider.h"

#include "userpreferences.h"

#include <QEvent>
#include <QSplitter>
#include <QSplitterHandle>

QuestionDivider::QuestionDivider(QSplitter* watchedSplitter)
    : QObject(watchedSplitter)
    , splitter(watchedSplitter)
{
    splitter->installEventFilter(this);
    // Handle 0 is never shown; the others sit between the panes.
    for (int index = 1; index < splitter->count(); ++index)
        splitter->handle(index)->installEventFilter(this);
}

bool QuestionDivider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == splitter) {
        if (event->type() == QEvent::Show)
            applyKeptPosition();
    } else if (event->type() == QEvent::MouseButtonPress) {
        sizesAtPress = splitter->sizes();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A drag moves the divider many times: it is stored once, when let go. Where the style
        // draws only a rubber band, the handle itself moves the divider on the release.
        QMetaObject::invokeMethod(this, &QuestionDivider::keepPosition, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// The splitter shares the kept sizes out in proportion to its own height.
void QuestionDivider::applyKeptPosition()
{
    QList<int> const kept = userPreferences().questionSplitter;
    if (kept.size() == splitter->count())
        splitter->setSizes(kept);
}

void QuestionDivider::keepPosition()
{
    QList<int> const sizes = splitter->sizes();
    UserPreferences& preferences = userPreferences();
    if (sizes == sizesAtPress || sizes == preferences.questionSplitter)
        return;
    preferences.questionSplitter = sizes;
    // A position that cannot be stored still holds for the rest of the run.
    preferences.write();
}
