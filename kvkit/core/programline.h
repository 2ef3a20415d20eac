#pragma once

#include "kvkit_export.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>

// What a program's command line asks for beyond running: an answer to print, or what is wrong.
struct KVKIT_EXPORT ProgramLine {
    // False when nothing is left to do: --help or --version was answered, or the line is wrong.
    bool run = true;
    int exitCode = 0;
    // For standard output (help, version) and standard error (what is wrong), each ending in a line end.
    QString output;
    QString error;
};

// The command line of a program of the trainer: --help and --version, and the options the
// program adds. Qt's own options (-style, -platform, ...) are the application object's: the strict
// reading comes after it has taken them out.
class KVKIT_EXPORT ProgramOptions {
public:
    ProgramOptions(QString programName, QString const& description);

    void addOption(QCommandLineOption const& option);
    // Lets the line hold one argument that is no option (a file to open), shown in the help as
    // `name` with `description`; without it any such argument makes the line wrong.
    void allowOneArgument(QString const& name, QString const& description);
    QCommandLineParser const& parser() const { return m_parser; }

    // Reads `arguments` (the program's path first, Qt's own options taken out); needs an
    // application object, of any kind. False when `line` is final: --help or --version answered,
    // or an unknown option or a stray argument.
    bool read(QStringList const& arguments, ProgramLine& line);

    // The line that says what is wrong, shows the usage and points to --help; exit code 2, as for
    // every wrong call of the trainer's programs.
    ProgramLine wrongLine(QString const& why) const;

private:
    // Qt's help, the program named as the user calls it.
    QString helpText() const;

    QString m_programName;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    int m_allowedArguments = 0;
};

// Prints the line's output and error on the standard streams and gives its exit code.
KVKIT_EXPORT int finishProgramLine(ProgramLine const& line);

// `arguments` without the options that Qt's application objects take for themselves (-style,
// -platform, -reverse, ... with their values), as QApplication would leave them.
KVKIT_EXPORT QStringList withoutQtOptions(QStringList const& arguments);

// Reads the command line with `read` under a short-lived QCoreApplication, Qt's own options taken
// out, so that --help, --version and a wrong line are answered without a display (and in the
// language of Qt's translation in the program's resources, when it has one). True when the
// program is done; `exitCode` is then its status.
KVKIT_EXPORT bool answeredWithoutDisplay(
    int& argc, char** argv, std::function<ProgramLine(QStringList const&)> const& read, int& exitCode);
