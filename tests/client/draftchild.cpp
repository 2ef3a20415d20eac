// A learner in a process of its own, for the test of drafts after a crash: logs in, opens the
// section file given as the first argument, types the third argument into the case named by the
// second, prints "saved" (or "failed") once the page tells how the draft write went, and then
// waits to be killed.

#include "fixtures.h"
#include "section.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include "typetext.h"
#include "windowdriver.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>

namespace {

QString const user = QStringLiteral("Иванов Иван");

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList const arguments = QApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    SolutionRegistry::setCurrentUser(user);
    if (!loadBothPlaces())
        return 5;
    Section section;
    section.filePath = arguments.at(1);
    TrainingForm form;
    form.resize(900, 600);
    form.show();
    if (!section.open() || !form.setSection(section))
        return 3;
    QListWidgetItem* const item = caseItemOf(form, arguments.at(2));
    if (item == nullptr)
        return 4;
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    QWidget* const page = form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
    auto* editor = page->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
    auto* state = page->findChild<QLabel*>(QStringLiteral("draftStateLabel"));
    if (editor == nullptr || state == nullptr)
        return 5;
    typeText(editor, arguments.at(3));

    QTextStream out(stdout);
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&watch, &out, state] {
        if (!state->isVisible())
            return;
        watch.stop();
        out << (state->text().startsWith(QStringLiteral("Черновик сохранён")) ? "saved\n" : "failed\n");
        out.flush();
    });
    watch.start();
    return QApplication::exec();
}
