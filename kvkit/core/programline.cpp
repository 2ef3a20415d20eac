/*
 * Turns a program's arguments into a ProgramLine, which either lets the program run or holds the
 * finished text and exit code. In the early pass, answeredWithoutDisplay strips Qt's own options
 * under a temporary QCoreApplication and hands the rest to the caller's reader; a final line is
 * printed by finishProgramLine. Options and the optional argument have to be registered before
 * ProgramOptions::read, since the parser and the usage text know only what was added by then.
 */
#include "programline.h"

#include "kvkit.h"
#include "standardstream.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTranslator>

#include <cstdio>

namespace {
int const wrongLineExitCode = 2;
QString const qtTranslation = QStringLiteral(":/translations/qtbase_ru.qm");

ProgramLine answered(QString const& text)
{
    ProgramLine line;
    line.run = false;
    line.output = text;
    return line;
}
} // namespace

ProgramOptions::ProgramOptions(QString programName, QString const& description)
    : m_programName(std::move(programName))
    , m_help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Показать эту справку и выйти."))
    , m_version(
          { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Показать версию и выйти."))
{
    m_parser.setApplicationDescription(description);
    // As Qt reads its own options: "-reverse" is one option, not -r -e -v ... (-v is --version).
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all prints through a path that ends the process.
    m_parser.addOptions({ m_help, m_version });
}

void ProgramOptions::addOption(QCommandLineOption const& option)
{
    m_parser.addOption(option);
}

void ProgramOptions::allowOneArgument(QString const& name, QString const& description)
{
    // The brackets only mark the argument as optional in the usage line, "file" becoming "[file]";
    // the parser enforces no count, so read checks m_allowedArguments itself.
    m_parser.addPositionalArgument(name, description, QLatin1Char('[') + name + QLatin1Char(']'));
    m_allowedArguments = 1;
}

bool ProgramOptions::read(QStringList const& arguments, ProgramLine& line)
{
    bool const parsed = m_parser.parse(arguments);
    // Help and version are looked at before the parse result, so "--help --nosuch" still prints
    // the help. `line` is left alone when nothing is wrong: the caller has to pass one whose `run`
    // is still true.
    if (m_parser.isSet(m_help))
        line = answered(helpText());
    else if (m_parser.isSet(m_version))
        line = answered(m_programName + QLatin1Char(' ') + getVersion() + QLatin1Char('\n'));
    else if (!parsed)
        line = wrongLine(m_parser.errorText());
    else if (m_parser.positionalArguments().size() > m_allowedArguments)
        line = wrongLine(QStringLiteral("лишний аргумент «")
            + m_parser.positionalArguments().at(m_allowedArguments) + QStringLiteral("»"));
    return line.run;
}

QString ProgramOptions::helpText() const
{
    // Qt names the program by the path it was started through.
    QString help = m_parser.helpText();
    QStringList const arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) {
        int const lineEnd = help.indexOf(QLatin1Char('\n'));
        // Searching backwards from the first line end stays in the usage line and takes the last
        // match there: for a program started as "e", that is the path in "Usage: e [options]", not
        // the e of "Usage". Without a match the help stays as Qt made it.
        int const at = help.lastIndexOf(arguments.constFirst(), lineEnd);
        if (at >= 0)
            help.replace(at, arguments.constFirst().size(), m_programName);
    }
    return help;
}

ProgramLine ProgramOptions::wrongLine(QString const& why) const
{
    ProgramLine line;
    line.run = false;
    line.exitCode = wrongLineExitCode;
    QString const help = helpText();
    QString const usage = help.left(help.indexOf(QLatin1Char('\n')) + 1);
    line.error = m_programName + QStringLiteral(": ") + why + QLatin1Char('\n') + usage
        + QStringLiteral("Подробнее: ") + m_programName + QStringLiteral(" --help\n");
    return line;
}

int finishProgramLine(ProgramLine const& line)
{
    writeStandardText(stdout, line.output);
    writeStandardText(stderr, line.error);
    return line.exitCode;
}

QStringList withoutQtOptions(QStringList const& arguments)
{
    // What QGuiApplication, QApplication and the platform plugins take, with one dash or two.
    static QSet<QString> const withValue { QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("qwindowicon"), QStringLiteral("geometry"),
        QStringLiteral("title"), QStringLiteral("icon"), QStringLiteral("session"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("name"),
        QStringLiteral("qmljsdebugger") };
    static QSet<QString> const alone { QStringLiteral("reverse"), QStringLiteral("widgetcount"),
        QStringLiteral("testability"), QStringLiteral("nograb"), QStringLiteral("dograb"),
        QStringLiteral("sync"), QStringLiteral("basicvisual") };
    QStringList left;
    for (int i = 0; i < arguments.size(); ++i) {
        QString const& argument = arguments.at(i);
        QString name = argument;
        if (i == 0 || !name.startsWith(QLatin1Char('-'))) {
            left.append(argument);
            continue;
        }
        name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
        int const equals = name.indexOf(QLatin1Char('='));
        QString const bare = equals < 0 ? name : name.left(equals);
        if (withValue.contains(bare)) {
            // A value written apart is skipped too: "-style fusion" drops two arguments,
            // "-style=fusion" one. qmljsdebugger takes a value only after "=", so the argument
            // behind it stays. If the value is missing, `i` passes the end and the loop stops.
            if (equals < 0 && bare != QLatin1String("qmljsdebugger"))
                ++i;
            continue;
        }
        // Compared whole, not as `bare`: "-reverse=1" is not in the set and stays for the strict
        // reading.
        if (!alone.contains(name))
            left.append(argument);
    }
    return left;
}

bool answeredWithoutDisplay(
    int& argc, char** argv, std::function<ProgramLine(QStringList const&)> const& read, int& exitCode)
{
    // Only one application object may exist at a time; this one is gone on return, which leaves
    // room for the program's real one. The translator, declared later, is destroyed first.
    QCoreApplication const early(argc, argv);
    QTranslator translator;
    if (QFileInfo::exists(qtTranslation) && translator.load(qtTranslation))
        QCoreApplication::installTranslator(&translator);
    // Comes after the translator is installed, since Qt's help and error texts are translated as
    // they are built.
    ProgramLine const line = read(withoutQtOptions(QCoreApplication::arguments()));
    if (line.run)
        return false;
    exitCode = finishProgramLine(line);
    return true;
}
