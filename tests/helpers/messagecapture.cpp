/*
 * Swaps in a message handler that keeps debug lines in one file-wide list, emptied by each new
 * capture, and puts the previous handler back on destruction.
 */
#include "messagecapture.h"

namespace {

QStringList capturedDebugLines;

void captureMessage(QtMsgType type, QMessageLogContext const&, QString const& message)
{
    if (type == QtDebugMsg)
        capturedDebugLines.append(message);
}

} // namespace

MessageCapture::MessageCapture()
    : m_previous(qInstallMessageHandler(captureMessage))
{
    capturedDebugLines.clear();
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList MessageCapture::debugLines() const
{
    return capturedDebugLines;
}
