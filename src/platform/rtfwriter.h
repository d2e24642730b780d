#pragma once
// Writes a QTextDocument as RTF in the subset RtfReader keeps, in the form the description file
// has on disk: \ansicpg1251 with a font table, Windows-1251 characters as \'xx and every other
// character as \uN? with a '?' fallback.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vellumix {

class RtfWriter final
{
public:
    static QByteArray write(const QTextDocument &document);
    // Replaces the file at once (written to a temporary file first); false with *error on failure.
    static bool writeFile(const QTextDocument &document, const QString &path, QString *error = nullptr);
};

} // namespace vellumix
