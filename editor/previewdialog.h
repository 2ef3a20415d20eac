#pragma once

#include "case.h"

#include <QDialog>
#include <QDir>

namespace Ui {
class PreviewDialog;
}

// A case as the learner will see it: the question and the mentor's answer, each with its
// picture, drawn by the case browser the client's pages use, from the documents as they are being edited.
class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreviewDialog(QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // `folder` is the section folder, where the pictures are.
    void showCase(QDir const& folder, Case const& c, QString const& questionHtml, QString const& answerHtml);

private:
    Ui::PreviewDialog* ui;
};
