#pragma once
// Windows-1251, the code page of every file the program keeps outside SQLite (INI files, order
// documents, archives' text entries). A table of our own: Qt 6.4's QStringConverter lacks it.

#include <QByteArray>
#include <QString>

namespace vellumix::cp1251 {

// Characters the code page lacks become '?'.
QByteArray fromUnicode(const QString &text);
// Characters the code page lacks become numeric character references (&#N;), so XML keeps them.
QByteArray fromUnicodeXml(const QString &text);
// Every byte has a character (0x98, unassigned, maps to U+0098), so this never fails.
QString toUnicode(const QByteArray &bytes);
QString toUnicode(const char *data, qsizetype size);
bool canEncode(const QString &text);
bool canEncode(char16_t ch);
// Upper case as the code page has it (а→А, ё→Ё, ў→Ў, ...): a character of the code page whose
// upper case is not in the code page stays as it is (µ). Other characters: QChar::toUpper.
char16_t upper(char16_t ch);
QString upper(const QString &text);

} // namespace vellumix::cp1251
