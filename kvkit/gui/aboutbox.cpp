/*
 * Builds the about text from a program's own title and purpose plus the shared version and licence
 * lines, and shows it in an information box.
 */
#include "aboutbox.h"

#include "desktophelpers.h"
#include "kvkit.h"

namespace {
QString const aboutTitle = QStringLiteral("О программе");
QString const versionText = QStringLiteral("Версия %1");
QString const licenceText = QStringLiteral(
    "Свободная программа: её можно распространять и изменять на условиях лицензии GNU GPL версии 3 "
    "или любой более поздней (GPL-3.0-or-later). Программа распространяется без каких-либо гарантий.");
} // namespace

QString aboutText(AboutProgram const& program)
{
    // arg() fills versionText alone, before the joining, so a "%1" in a title or purpose stays as
    // written.
    return program.title + QLatin1Char('\n') + versionText.arg(getVersion()) + QStringLiteral("\n\n")
        + program.purpose + QStringLiteral("\n\n") + licenceText;
}

void showAboutBox(QWidget* parent, AboutProgram const& program)
{
    showMessageBox(parent, QMessageBox::Information, aboutTitle, aboutText(program), QMessageBox::Ok);
}
