#include "programline.h"

#include "kvkit.h"
#include "standardstream.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
int const wrongLineExitCode = 1;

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
    , m_help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Print these options and exit."))
    , m_version(
          { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Print the version and exit."))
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

bool ProgramOptions::read(QStringList const& arguments, bool strict, ProgramLine& line)
{
    bool const parsed = m_parser.parse(arguments);
    if (m_parser.isSet(m_help))
        line = answered(m_parser.helpText());
    else if (m_parser.isSet(m_version))
        line = answered(m_programName + QLatin1Char(' ') + getVersion() + QLatin1Char('\n'));
    else if (strict && !parsed)
        line = wrongLine(m_parser.errorText());
    else if (strict && !m_parser.positionalArguments().isEmpty())
        line = wrongLine(QStringLiteral("unexpected argument '") + m_parser.positionalArguments().constFirst()
            + QLatin1Char('\''));
    return line.run;
}

ProgramLine ProgramOptions::wrongLine(QString const& why) const
{
    ProgramLine line;
    line.run = false;
    line.exitCode = wrongLineExitCode;
    line.error = m_programName + QStringLiteral(": ") + why + QStringLiteral("\nTry '") + m_programName
        + QStringLiteral(" --help'.\n");
    return line;
}

int finishProgramLine(ProgramLine const& line)
{
    writeStandardText(stdout, line.output);
    writeStandardText(stderr, line.error);
    return line.exitCode;
}

bool answeredWithoutDisplay(
    int& argc, char** argv, std::function<ProgramLine(QStringList const&)> const& readLoosely, int& exitCode)
{
    QCoreApplication const early(argc, argv);
    ProgramLine const line = readLoosely(QCoreApplication::arguments());
    if (line.run)
        return false;
    exitCode = finishProgramLine(line);
    return true;
}
