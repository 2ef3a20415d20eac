#pragma once

#include <QList>
#include <QObject>

class QEvent;
class QSplitter;

// Keeps the divider between the question and the answer editor where the learner last left it
// on any question page: the position is taken when they let go of a divider they moved, stored
// in their preferences, and given to every question page's splitter as it is shown, so that
// every case of every open section and the next run all open with it.
class QuestionDivider : public QObject {
    Q_OBJECT

public:
    // Becomes a child of `splitter` and lives as long as it does.
    explicit QuestionDivider(QSplitter* splitter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void keepPosition();

private:
    void applyKeptPosition();

    QSplitter* splitter;
    // The sizes when the learner took hold of the divider.
    QList<int> sizesAtPress;
};
