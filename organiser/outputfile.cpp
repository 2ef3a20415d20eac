/*
 * One flag, false until open() succeeds and cleared by a failed write, decides in commit() whether
 * the new file replaces the old one or is dropped.
 */
#include "outputfile.h"

#include "savefile.h"

OutputFile::OutputFile(QString const& path)
    : m_file(path)
{
}

bool OutputFile::open()
{
    m_ok = m_file.open(QIODevice::WriteOnly);
    return m_ok;
}

void OutputFile::write(QString const& text)
{
    writeBytes(text.toUtf8());
}

void OutputFile::writeBytes(QByteArray const& bytes)
{
    if (m_ok && !writeAll(m_file, bytes))
        m_ok = false;
}

bool OutputFile::commit()
{
    if (!m_ok) {
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit();
}
