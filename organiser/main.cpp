// praxel-organiser: the organiser's tool for a training folder: lay one out, check it, report the
// learners' progress, send the mentor's reviews, collect their hand-in archives.

#include "checkcommand.h"
#include "collectcommand.h"
#include "console.h"
#include "initcommand.h"
#include "kvkit.h"
#include "reportcommand.h"
#include "sendreviewscommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

namespace {

QString const programName = QStringLiteral("praxel-organiser");
QString const versionLine = QStringLiteral("praxel-organiser %1");
// The first empty line is part of the format: usageLines() cuts the text there, so an empty line
// placed higher up would shorten what badUsage() prints. The codes 0, 1 and 2 in the last line
// have to agree with the ExitStatus values that the commands return.
QString const helpText = QStringLiteral(
    "Использование:\n"
    "  praxel-organiser check [ОБУЧЕНИЕ]\n"
    "  praxel-organiser report [ОБУЧЕНИЕ] [--from ПАПКА]... [--csv ФАЙЛ [--answers]] [--html ФАЙЛ]\n"
    "                          [--reviews ПАПКА]\n"
    "  praxel-organiser send-reviews [ОБУЧЕНИЕ] [--reviews ПАПКА]\n"
    "  praxel-organiser collect АРХИВ_ИЛИ_ПАПКА... --into ПАПКА\n"
    "  praxel-organiser init ПАПКА\n"
    "  praxel-organiser --help | --version | -v\n"
    "\n"
    "ОБУЧЕНИЕ — рабочая папка программы ученика (с файлом Settings.json); по умолчанию текущая папка.\n"
    "\n"
    "Команды:\n"
    "  check    проверить настройки, файл групп и разделы; каждая проблема выводится с файлом,\n"
    "           в котором она найдена\n"
    "  report   показать успехи учеников по разделам (по группам): введённые ответы, черновики,\n"
    "           время последнего изменения; читает общую папку для ответов и папки --from\n"
    "           --csv ФАЙЛ   записать таблицу для электронной таблицы (UTF-8 с меткой порядка байтов)\n"
    "           --answers    добавить в таблицу --csv тексты ответов учеников (простым текстом)\n"
    "           --html ФАЙЛ  записать страницу со сводкой и ответами учеников и наставника\n"
    "           --from ПАПКА прочитать ещё и эту папку с решениями (например, собранную collect)\n"
    "           --reviews ПАПКА  хранилище отзывов наставника (по умолчанию ОБУЧЕНИЕ/Отзывы): сколько\n"
    "                        введённых ответов проверено, сколько «Зачтено» и «Не зачтено»\n"
    "  send-reviews  отправить ученикам изменённые отзывы из хранилища отзывов (--reviews ПАПКА):\n"
    "           файл отзыва рядом с решением ученика в общей папке для ответов; строка на ученика\n"
    "  collect  разложить архивы учеников (и все *.zip в указанных папках) в папку --into так же,\n"
    "           как в общей папке для ответов: пользователь, затем раздел\n"
    "  init     создать новое обучение в папке (она создаётся, если её нет): Settings.json, папку\n"
    "           разделов sections, общую папку для ответов shared/solutions и пустой файл групп\n"
    "           shared/Groups.json; папка, в которой уже есть Settings.json, не трогается (код 1)\n"
    "\n"
    "Код завершения: 0 — всё в порядке, 1 — найдены проблемы, 2 — неверный вызов.\n");
QString const unknownCommand = QStringLiteral("Неизвестная команда: %1");
QString const unknownOption = QStringLiteral("Неизвестный параметр: %1");
QString const missingValue = QStringLiteral("Параметру %1 нужно значение");
// A review store named on the command line must be there: a mistyped path would read as a store
// with nothing in it.
QString const noReviewsFolder = QStringLiteral("Папка отзывов --reviews не найдена: %1");
QString const tooManyArguments = QStringLiteral("Лишний аргумент: %1");
QString const noArchives = QStringLiteral("Команде collect нужен хотя бы один архив или папка");
QString const noInto = QStringLiteral("Команде collect нужна папка --into");
QString const noInitFolder = QStringLiteral("Команде init нужна папка нового обучения");
QString const seeHelp = QStringLiteral("Подробнее: praxel-organiser --help");

// The arguments of one command: positional ones, and the values of the options it knows (a flag
// without a value has one empty value).
struct Arguments {
    // In the order typed; whatever follows a bare "--" is added even when it starts with dashes.
    QStringList positional;
    // Keyed by the name with its dashes. A key is present once the option was met, which is how a
    // flag is recognised, and repeated options keep their values in the order typed.
    QMap<QString, QStringList> values;
    // Not empty when parsing stopped early. The other two fields then hold only what came before
    // the bad argument, so a command has to look at this first.
    QString error;
};

// Sorts the arguments into positional ones and option values in one pass, stopping at the first
// error. For report, "T --from A --from=B --answers" gives positional [T], "--from" with [A, B]
// and "--answers" with one empty value. Only a double dash marks an option: "-x" is taken as
// positional.
Arguments parse(QStringList const& arguments, QStringList const& options, QStringList const& flags = {})
{
    Arguments parsed;
    for (int i = 0; i < arguments.size(); ++i) {
        QString const argument = arguments.at(i);
        // Ends the options, so that a path which itself starts with "--" can still be given.
        if (argument == QLatin1String("--")) {
            parsed.positional += arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(QLatin1String("--"))) {
            parsed.positional.append(argument);
            continue;
        }
        // Flags are matched whole, before any "=" is looked for. "--answers=1" therefore does not
        // match here and is refused below as an unknown option.
        if (flags.contains(argument)) {
            // The empty value only creates the key; report() asks whether it is there, not what it
            // holds.
            parsed.values[argument].append(QString());
            continue;
        }
        // Only the first "=" separates, so "--csv=a=b.csv" gives the value "a=b.csv".
        int const equals = argument.indexOf(QLatin1Char('='));
        QString const name = equals < 0 ? argument : argument.left(equals);
        if (!options.contains(name)) {
            parsed.error = unknownOption.arg(argument);
            return parsed;
        }
        if (equals >= 0) {
            parsed.values[name].append(argument.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The increment makes the loop skip the value, which would otherwise be read again as
            // a positional argument. The next argument is taken whatever it looks like, so "--csv
            // --html" makes "--html" the file name.
            parsed.values[name].append(arguments.at(++i));
        } else {
            parsed.error = missingValue.arg(name);
            return parsed;
        }
    }
    return parsed;
}

// The lines of the help that show how the tool is called.
QString usageLines()
{
    // If the help had no empty line, indexOf() would give -1 and left() would return the whole
    // text.
    return helpText.left(helpText.indexOf(QStringLiteral("\n\n")));
}

// Returns the exit status itself, so that a command can report the mistake and leave in one
// statement.
int badUsage(QString const& message)
{
    printErrorText(message);
    printErrorText(usageLines());
    printError(seeHelp);
    return BadUsage;
}

// The one value of an option given at most once; the last one counts.
QString lastValue(Arguments const& arguments, QString const& name)
{
    // An option that was not given and one given as "--csv=" both come out as an empty string, and
    // callers treat the two alike. With "--csv a --csv b" the result is "b".
    QStringList const values = arguments.values.value(name);
    return values.isEmpty() ? QString() : values.last();
}

// Knows no options, so any argument starting with "--", other than a bare "--", is refused.
int check(QStringList const& rest)
{
    Arguments const arguments = parse(rest, {});
    if (!arguments.error.isEmpty())
        return badUsage(arguments.error);
    if (arguments.positional.size() > 1)
        return badUsage(tooManyArguments.arg(arguments.positional.at(1)));
    // value(0) gives an empty string when no folder was named, where at(0) would need the list to
    // have an element. The other commands with an optional training folder do the same.
    return runCheck(arguments.positional.value(0));
}

int report(QStringList const& rest)
{
    Arguments const arguments = parse(rest,
        { QStringLiteral("--csv"), QStringLiteral("--html"), QStringLiteral("--from"),
            QStringLiteral("--reviews") },
        { QStringLiteral("--answers") });
    if (!arguments.error.isEmpty())
        return badUsage(arguments.error);
    if (arguments.positional.size() > 1)
        return badUsage(tooManyArguments.arg(arguments.positional.at(1)));
    ReportOptions options;
    options.csvAnswers = arguments.values.contains(QStringLiteral("--answers"));
    options.training = arguments.positional.value(0);
    // All values count here, unlike the single-valued options below, because several extra folders
    // may be read in one report.
    options.from = arguments.values.value(QStringLiteral("--from"));
    options.csvFile = lastValue(arguments, QStringLiteral("--csv"));
    options.htmlFile = lastValue(arguments, QStringLiteral("--html"));
    QString const reviews = lastValue(arguments, QStringLiteral("--reviews"));
    // Runs only for a path that was given; an empty one means the option was left out and is no
    // error.
    if (!reviews.isEmpty() && !QFileInfo(reviews).isDir())
        return badUsage(noReviewsFolder.arg(QDir::toNativeSeparators(reviews)));
    // A relative path is resolved against the current folder. The empty string is kept apart, as
    // it has to go on meaning that no store was named.
    options.reviewsFolder = reviews.isEmpty() ? QString() : QFileInfo(reviews).absoluteFilePath();
    return runReport(options);
}

int sendReviews(QStringList const& rest)
{
    Arguments const arguments = parse(rest, { QStringLiteral("--reviews") });
    if (!arguments.error.isEmpty())
        return badUsage(arguments.error);
    if (arguments.positional.size() > 1)
        return badUsage(tooManyArguments.arg(arguments.positional.at(1)));
    QString const reviews = lastValue(arguments, QStringLiteral("--reviews"));
    // The same test as in report(), made before anything is sent.
    if (!reviews.isEmpty() && !QFileInfo(reviews).isDir())
        return badUsage(noReviewsFolder.arg(QDir::toNativeSeparators(reviews)));
    return runSendReviews(arguments.positional.value(0), reviews);
}

// The one command that takes any number of positional arguments, hence no check for a superfluous
// one.
int collect(QStringList const& rest)
{
    Arguments const arguments = parse(rest, { QStringLiteral("--into") });
    if (!arguments.error.isEmpty())
        return badUsage(arguments.error);
    if (arguments.positional.isEmpty())
        return badUsage(noArchives);
    QString const into = lastValue(arguments, QStringLiteral("--into"));
    // Catches both a missing --into and an empty one such as "--into=".
    if (into.isEmpty())
        return badUsage(noInto);
    return runCollect(arguments.positional, into);
}

// Unlike check and report, the folder has no default: without one the command stops, so a training
// is never laid out in a place the user did not name.
int init(QStringList const& rest)
{
    Arguments const arguments = parse(rest, {});
    if (!arguments.error.isEmpty())
        return badUsage(arguments.error);
    if (arguments.positional.isEmpty())
        return badUsage(noInitFolder);
    if (arguments.positional.size() > 1)
        return badUsage(tooManyArguments.arg(arguments.positional.at(1)));
    return runInit(arguments.positional.first());
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before QCoreApplication::arguments() is called below, which reads the command
    // line through it.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(programName);
    // Archive entry names are in code page IBM 866, as the client writes them.
    KVKit::instance()->init();

    // The first element is the program itself, not an argument.
    QStringList const arguments = QCoreApplication::arguments().mid(1);
    // A call without arguments shows the same text as --help but as an error, with BadUsage, so a
    // script that lost its arguments does not see success.
    if (arguments.isEmpty()) {
        printErrorText(helpText.trimmed());
        return BadUsage;
    }
    QString const command = arguments.first();
    QStringList const rest = arguments.mid(1);
    // "--help" counts anywhere after the command and wins before the command parses anything, even
    // where it would have been an option's value. "-h" counts only in first place.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")
        || rest.contains(QStringLiteral("--help"))) {
        printText(helpText.trimmed());
        return AllWell;
    }
    // Recognised only in place of a command; after one, "--version" goes to that command's parser.
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        printLine(versionLine.arg(getVersion()));
        return AllWell;
    }
    if (command == QLatin1String("check"))
        return check(rest);
    if (command == QLatin1String("report"))
        return report(rest);
    if (command == QLatin1String("send-reviews"))
        return sendReviews(rest);
    if (command == QLatin1String("collect"))
        return collect(rest);
    if (command == QLatin1String("init"))
        return init(rest);
    // Also reached when an option stands before the command: "--csv x report" is reported as the
    // unknown command "--csv".
    return badUsage(unknownCommand.arg(command));
}
