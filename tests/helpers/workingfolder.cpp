/*
 * Switches the process's working folder on construction and restores it on destruction if the
 * switch succeeded.
 */
#include "workingfolder.h"

#include <QDir>

// m_previous is declared first, so it is read before the switch.
CurrentFolder::CurrentFolder(QString const& path)
    : m_previous(QDir::currentPath())
    , m_entered(QDir::setCurrent(path))
{
}

CurrentFolder::~CurrentFolder()
{
    if (m_entered)
        QDir::setCurrent(m_previous);
}

WorkingFolder::WorkingFolder()
    : m_current(m_dir.path())
{
}
