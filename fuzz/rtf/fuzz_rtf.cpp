// libFuzzer target for the RTF reader of catalog descriptions. Besides surviving any input, what
// the reader makes of it must come back unchanged through the writer and the reader again.

#include "platform/rtfcommon.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vellumix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Documents take their default font from the application, as in the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    const RtfReadResult first = RtfReader::read(bytes, doc);
    if (first.ok != RtfReader::looksLikeRtf(bytes))
        std::abort();
    if (!first.ok)
        return 0;
    const QByteArray written = RtfWriter::write(doc);
    QTextDocument back;
    if (!RtfReader::read(written, back).ok)
        std::abort();
    const QString before = rtf::dump(doc);
    const QString after = rtf::dump(back);
    if (before != after) {
        std::fprintf(stderr, "round trip changed the document\nbefore:\n%s\nafter:\n%s\nwritten:\n%s\n",
                     before.toUtf8().constData(), after.toUtf8().constData(), written.constData());
        std::abort();
    }
    if (RtfWriter::write(back) != written)
        std::abort();
    return 0;
}
