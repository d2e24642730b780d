// The splash window and the program's picture, painted rather than shipped as a bitmap so it
// stays sharp at any size.

#include "core/ui/tfrmsplash.h"

#include <QDataStream>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

constexpr int kIconSize = 64;

// The kept pictures' file: a mark, the key they were painted for, then each picture as its width,
// height and raw RGB32 rows.
constexpr char kPictureMark[] = "VLXPICT1";

// What the painted pictures depend on. Read without resolving any font: a start that reads the
// pictures back sets up no font on this thread at all.
QString pictureKey(const QSize &size)
{
    // The rows are kept in the machine's byte order.
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    return u"%1|%2|%3x%4|%5|%6"_s.arg(TfrmSplash::versionString(), QString::fromLatin1(qVersion()))
        .arg(size.width())
        .arg(size.height())
        .arg(littleEndian ? u"le"_s : u"be"_s, QGuiApplication::font().key());
}

bool readImage(QDataStream &in, QImage &image, const QSize &expected)
{
    quint32 width = 0;
    quint32 height = 0;
    in >> width >> height;
    if (in.status() != QDataStream::Ok || QSize(int(width), int(height)) != expected)
        return false;
    image = QImage(expected, QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(width) * 4;
    for (int y = 0; y < image.height(); ++y) {
        if (in.readRawData(reinterpret_cast<char *>(image.scanLine(y)), int(rowBytes)) != rowBytes)
            return false;
    }
    return true;
}

void writeImage(QDataStream &out, const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    out << quint32(image.width()) << quint32(image.height());
    for (int y = 0; y < image.height(); ++y)
        out.writeRawData(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
}

bool readPictures(const QString &path, const QString &key, const QSize &size, TfrmSplash::Pictures &pictures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    char mark[sizeof(kPictureMark) - 1];
    if (in.readRawData(mark, int(sizeof mark)) != int(sizeof mark) ||
        QByteArrayView(mark, sizeof mark) != QByteArrayView(kPictureMark))
        return false;
    QString keptKey;
    in >> keptKey;
    if (in.status() != QDataStream::Ok || keptKey != key)
        return false;
    return readImage(in, pictures.picture, size) &&
           readImage(in, pictures.icon, QSize(kIconSize, kIconSize)) && file.atEnd();
}

void writePictures(const QString &path, const QString &key, const TfrmSplash::Pictures &pictures)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out.writeRawData(kPictureMark, int(sizeof(kPictureMark) - 1));
    out << key;
    writeImage(out, pictures.picture);
    writeImage(out, pictures.icon);
    if (out.status() == QDataStream::Ok)
        file.commit();
    else
        file.cancelWriting();
}

// Draws text at pixelSize in the interface's own font, scaled rather than set up at that size: the
// font is ready by the time the picture is painted, and setting up a font of its own costs more
// than all the rest of the picture.
void drawInInterfaceFont(QPainter &p, qreal pixelSize, qreal letterSpacing, const QRectF &rect, int flags,
                         const QString &text)
{
    QFont font = QGuiApplication::font();
    const qreal scale = pixelSize / qMax(1, QFontInfo(font).pixelSize());
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing / scale);
    p.save();
    p.translate(rect.topLeft());
    p.scale(scale, scale);
    p.setFont(font);
    p.drawText(QRectF(QPointF(0, 0), rect.size() / scale), flags, text);
    p.restore();
}

} // namespace

TfrmSplash::TfrmSplash(QWidget *parent) : TfrmSplash(QImage(), parent) {}

TfrmSplash::TfrmSplash(QImage picture, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"frmSplash"_s);
    setWindowTitle(u"QUORBELINE Vellumix"_s);
    setFixedSize(pictureSize());

    m_picture = new QLabel(this);
    m_picture->setObjectName(u"imgSplash"_s);
    m_picture->setGeometry(rect());
    // An opaque picture of the window's size becomes the pixmap as it is, without a conversion.
    if (picture.size() == size())
        m_picture->setPixmap(QPixmap::fromImage(std::move(picture)));
    else
        m_picture->setPixmap(programPixmap(size()));
    m_picture->installEventFilter(this);

    m_build = new QLabel(m_picture);
    m_build->setObjectName(u"lblBuild"_s);
    // A palette rather than a style sheet: a style sheet costs a style of its own at every start.
    QPalette palette = m_build->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 190));
    m_build->setPalette(palette);
    m_build->setGeometry(24, height() - 34, 220, 20);
}

TfrmSplash::~TfrmSplash() = default;

QIcon TfrmSplash::programIcon() const
{
    // The picture is painted once per start; its text is what costs, so the icon is scaled from it.
    return QIcon(QPixmap::fromImage(programIconImage(m_picture->pixmap().toImage())));
}

QImage TfrmSplash::programIconImage(const QImage &picture)
{
    return picture.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TfrmSplash::Pictures TfrmSplash::keptPictures(const QSize &size, const QString &folder)
{
    const QString key = pictureKey(size);
    const QString path = QDir(folder).filePath(pictureFileName());
    Pictures pictures;
    if (!folder.isEmpty() && readPictures(path, key, size, pictures))
        return pictures;
    pictures.picture = programPicture(size);
    pictures.icon = programIconImage(pictures.picture);
    if (!folder.isEmpty())
        writePictures(path, key, pictures);
    return pictures;
}

QString TfrmSplash::pictureFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString TfrmSplash::versionString()
{
#ifdef VELLUMIX_VERSION
    const QString version = QStringLiteral(VELLUMIX_VERSION);
#else
    const QString version;
#endif
    return version.isEmpty() ? u"0000"_s : version;
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    m_build->setText(u"Version: "_s + versionString());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

bool TfrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick) {
        // As about box it is modal and ends its exec(); at start it simply closes.
        if (isModal())
            accept();
        else
            close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QImage TfrmSplash::programPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paintProgramPicture(p, size);
    p.end();
    return image;
}

// Painted straight into a pixmap, so showing it needs no conversion of a large image.
QPixmap TfrmSplash::programPixmap(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    paintProgramPicture(p, size);
    p.end();
    return pixmap;
}

void TfrmSplash::paintProgramPicture(QPainter &p, const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    p.setRenderHint(QPainter::Antialiasing);

    // A deep ink-blue ground with a warm glow, like lamp light on a page.
    QLinearGradient ground(0, 0, w, h);
    ground.setColorAt(0.0, QColor(18, 38, 66));
    ground.setColorAt(1.0, QColor(10, 22, 40));
    const QRect all(QPoint(0, 0), size);
    p.fillRect(all, ground);
    QRadialGradient glow(QPointF(w * 0.28, h * 0.45), w * 0.55);
    glow.setColorAt(0.0, QColor(214, 170, 92, 70));
    glow.setColorAt(1.0, QColor(214, 170, 92, 0));
    p.fillRect(all, glow);

    // The emblem: a stack of three vellum leaves, the top one folded at its corner.
    const qreal unit = h * 0.16;
    const QPointF origin(w * 0.11, h * 0.27);
    for (int i = 2; i >= 0; --i) {
        const QPointF o = origin + QPointF(i * unit * 0.22, i * unit * 0.22);
        const QRectF leaf(o, QSizeF(unit * 2.3, unit * 3.0));
        QPainterPath path;
        const qreal fold = unit * 0.7;
        path.moveTo(leaf.topLeft());
        path.lineTo(leaf.right() - fold, leaf.top());
        path.lineTo(leaf.right(), leaf.top() + fold);
        path.lineTo(leaf.bottomRight());
        path.lineTo(leaf.bottomLeft());
        path.closeSubpath();
        const int shade = 236 - i * 26;
        p.setPen(QPen(QColor(120, 90, 40, 140), 1.2));
        p.setBrush(QColor(shade, shade - 14, shade - 44));
        p.drawPath(path);
        if (i == 0) {
            QPainterPath corner;
            corner.moveTo(leaf.right() - fold, leaf.top());
            corner.lineTo(leaf.right() - fold, leaf.top() + fold);
            corner.lineTo(leaf.right(), leaf.top() + fold);
            corner.closeSubpath();
            p.setBrush(QColor(196, 168, 112));
            p.drawPath(corner);
            // Lines of a catalog entry on the top leaf.
            p.setPen(QPen(QColor(130, 104, 60, 170), unit * 0.09, Qt::SolidLine, Qt::RoundCap));
            for (int line = 0; line < 5; ++line) {
                const qreal y = leaf.top() + unit * (1.05 + line * 0.38);
                const qreal right = leaf.right() - unit * (line == 4 ? 1.0 : 0.35);
                p.drawLine(QPointF(leaf.left() + unit * 0.35, y), QPointF(right, y));
            }
        }
    }

    // The name.
    const qreal textLeft = w * 0.42;
    QFont name(u"DejaVu Serif"_s);
    name.setPixelSize(qMax(8, int(h * 0.17)));
    name.setWeight(QFont::DemiBold);
    p.setFont(name);
    p.setPen(QColor(246, 236, 214));
    p.drawText(QRectF(textLeft, h * 0.28, w - textLeft, h * 0.26), Qt::AlignLeft | Qt::AlignVCenter,
               u"Vellumix"_s);

    // The small lines are in the interface's font.
    const int smallText = qMax(6, int(h * 0.06));
    p.setPen(QColor(214, 170, 92));
    drawInInterfaceFont(p, smallText, h * 0.012, QRectF(textLeft + 2, h * 0.18, w - textLeft, h * 0.1),
                        Qt::AlignLeft | Qt::AlignVCenter, u"QUORBELINE"_s);

    p.setPen(QPen(QColor(214, 170, 92, 160), qMax(1.0, h * 0.005)));
    p.drawLine(QPointF(textLeft + 2, h * 0.56), QPointF(w * 0.9, h * 0.56));

    p.setPen(QColor(206, 214, 226));
    drawInInterfaceFont(p, smallText, 0, QRectF(textLeft + 2, h * 0.59, w - textLeft, h * 0.1),
                        Qt::AlignLeft | Qt::AlignVCenter, u"Каталоги, виды, заказы"_s);
}

} // namespace vellumix
