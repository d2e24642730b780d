#pragma once
// Reads the rich-text subset a catalog description keeps (fonts and sizes, bold, italic, underline,
// paragraph alignment and left indent, tabs and line breaks, Windows-1251 and Unicode escapes)
// into a QTextDocument. Everything else in the file is skipped. Input is treated as hostile: the
// parser is a loop with an explicit group stack of bounded depth, so no file can exhaust the stack.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vellumix {

struct RtfReadResult
{
    bool ok = false;
    QString errorText; // empty when ok
};

class RtfReader final
{
public:
    // Groups nested deeper than this share the state of the deepest kept level.
    static constexpr int kMaxGroupDepth = 256;
    // Left indent in twips per document unit (pixels at 96 dpi).
    static constexpr double kTwipsPerPixel = 15.0;

    // Replaces the document's content. Bytes that do not start with "{\rtf" are not RTF: the
    // document is left empty and the result says so.
    static RtfReadResult read(const QByteArray &bytes, QTextDocument &document);
    static RtfReadResult readFile(const QString &path, QTextDocument &document);

    static bool looksLikeRtf(const QByteArray &bytes);
};

} // namespace vellumix
