#pragma once

#include "case.h"
#include "section.h"

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QTextDocument;

// The text of an answer not stored yet, kept on disk while the learner types, so that a crash
// loses no more than the last pause. The draft lies in the case's local solution folder under a
// name that no listing of solutions, documents or archives takes up; it is written whole or not
// at all, never through a link, and never changes the solution itself.
class AnswerDraft : public QObject {
    Q_OBJECT
    // How long typing must pause before the draft is written, in milliseconds.
    Q_PROPERTY(int pauseInterval READ pauseInterval WRITE setPauseInterval)
    // The longest time, in milliseconds, that steady typing goes without a draft write.
    Q_PROPERTY(int longestInterval READ longestInterval WRITE setLongestInterval)

public:
    // Larger drafts are taken as broken: no answer typed by hand comes near this.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    // A draft that was read back: its text and when it was written; null text for none.
    struct Contents {
        QString html;
        QDateTime savedAt;
    };

    // Drafts the text of `document`, which must outlive the draft or be destroyed with it.
    explicit AnswerDraft(QTextDocument* document, QObject* parent = nullptr);

    // The draft's file name for `c`: its answer document name, " Ответ.html" replaced by
    // " Черновик.draft" (or ".draft" appended to any other name).
    static QString fileName(Case const& c);
    // Wildcard patterns that every draft file name and every temporary file of its writes match.
    static QStringList fileNamePatterns();
    // The draft of `c` in `folder` when it is a regular file inside it of at most MaxFileSize
    // bytes that holds a complete HTML document within the layout limits; null text otherwise.
    static Contents read(QDir const& folder, Case const& c);
    // Writes `html` as the draft of `c` in `folder`, replacing an older one whole; false when the
    // name leads out of the folder or to a link, or the write fails.
    static bool write(QDir const& folder, Case const& c, QString const& html);
    // Removes the draft of `c` from `folder`; true when none is left there.
    static bool remove(QDir const& folder, Case const& c);

    // The case whose draft this is; drafting starts with the next change of the text.
    void setCase(Section const& section, Case const& c);
    // Writing drafts on or off; off stops a pending write.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The draft in the case's local solution folder, as read() gives it.
    Contents readStored() const;
    // Stops a pending write and removes the draft; true when none is left.
    bool discard();
    // The same for a caller that knows the case's local solution folder.
    bool discardIn(QString const& solutionFolder);

    int pauseInterval() const { return m_pause.interval(); }
    void setPauseInterval(int milliseconds);
    int longestInterval() const { return m_longest.interval(); }
    void setLongestInterval(int milliseconds);

signals:
    void saved(QDateTime const& at);
    void saveFailed();

public slots:
    // The text changed: schedules a write.
    void onTextChanged();
    // Writes the draft now; reports the outcome through the signals.
    void saveNow();

private:
    // The case's local solution folder, made through the registry when the section has none yet.
    QString solutionFolder() const;
    void stop();

    QPointer<QTextDocument> m_document;
    Section m_section;
    Case m_case;
    bool m_enabled = false;
    QTimer m_pause;
    QTimer m_longest;
};
