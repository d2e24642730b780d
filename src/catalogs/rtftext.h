#pragma once
// Plain text as a small RTF document in the form of the program's description files: Windows-1251
// characters as \'xx, others as \uN?, one paragraph per line, the first line bold when asked.
// Templates keep their descriptions as readable text and get RTF when they are built.

#include <QByteArray>
#include <QString>

namespace vellumix::rtftext {

QByteArray fromPlainText(const QString &text, bool boldFirstLine = true);

} // namespace vellumix::rtftext
