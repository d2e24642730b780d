// The demo workspace: made-up fabrics and furniture with drawn pictures, and an orders folder.

#include "catalogs/demoworkspace.h"

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogfolder.h"
#include "catalogs/templatebuilder.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/xml.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix::demoworkspace {
namespace {

// The failure type of this builder. It keeps the text as a QString, so build() can hand it on
// unchanged, and gives the base class a UTF-8 copy for a handler that knows only std::exception.
class DemoError final : public std::runtime_error
{
public:
    explicit DemoError(const QString &m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

// The one source of chance for texts, numbers, pictures and GUIDs. build() makes a single object
// and passes it by reference through every step, so adding, removing or moving one draw shifts all
// the values drawn after it, even for the same seed.
class Rng
{
public:
    explicit Rng(quint32 seed) : m_gen(seed) {}
    // Both ends are included: bounded(n) yields 0 to n - 1, hence the + 1. range(0, 3) calls
    // bounded(4) and gives 0, 1, 2 or 3. hi must not be below lo.
    int range(int lo, int hi) { return lo + int(m_gen.bounded(quint32(hi - lo + 1))); }
    double real() { return m_gen.generateDouble(); }
    bool chance(double p) { return real() < p; }
    // The list must not be empty. The result refers into the list, so the list has to outlive it;
    // the callers pick from lists that live as long as the function using them.
    template <typename T> const T &pick(const QList<T> &list)
    {
        return list.at(range(0, int(list.size()) - 1));
    }
    QString guid()
    {
        QByteArray bytes(16, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(m_gen.bounded(256u));
        // Random bytes become a version 4 UUID: the high half of byte 6 is forced to 4 and the top
        // two bits of byte 8 to binary 10. For example 0xB7 in byte 6 becomes 0x47, and 0xFF in
        // byte 8 becomes 0xBF.
        bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
        bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithBraces).toUpper();
    }

private:
    QRandomGenerator m_gen;
};

// A value from the catalog's value list: the name goes into the record as text, while the colour
// is used only for drawing. The list of stores is read into the same type and its colours are
// ignored.
struct NamedColour
{
    QString name;
    QColor colour;
};

// The texts the guides and orders carry for a value: numbers without needless decimals, dates
// as the Russian short date, booleans as True/False.
QString valueText(const QVariant &v)
{
    // A null value becomes an empty string, for which appendLine writes an element without a text
    // node.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
        // The format 'g' drops trailing zeros, so 145.0 is written as "145" and 12.50 as "12.5";
        // 15 significant digits are as many as a double reliably carries in decimal.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(u"dd.MM.yyyy"_s);
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    default:
        return v.toString();
    }
}

// Reads the values of one field from a UTF-8 text file with tab-separated lines: field, value and,
// if present, a colour. Lines of other fields are passed over. A missing file or a field without
// values throws, so a returned list has at least one item and can be given to Rng::pick.
QList<NamedColour> colourList(const QString &valuesFile, const QString &field)
{
    QList<NamedColour> out;
    QFile f(valuesFile);
    if (!f.open(QIODevice::ReadOnly))
        throw DemoError(u"нет файла "_s + valuesFile);
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Trimming removes the carriage return of Windows line ends. It also removes a trailing
        // tab, so a line whose colour column is empty splits into two parts and gets gray.
        const QStringList parts = line.trimmed().split(u'\t');
        if (parts.size() >= 2 && parts[0] == field)
            out.append(
                {parts[1], parts.size() > 2 ? QColor::fromString(parts[2].trimmed()) : QColor(Qt::gray)});
    }
    if (out.isEmpty())
        throw DemoError(u"в "_s + valuesFile + u" нет значений поля "_s + field);
    return out;
}

// --- pictures ------------------------------------------------------------------------------

QImage drawFabric(const QColor &base, const QColor &accent, int pattern, bool portrait, Rng &rng)
{
    // The picture is built in layers: the base colour, the weave set straight into the pixels, the
    // pattern in the accent colour and the drape over everything. The drape comes last so that its
    // folds shade the pattern as well as the cloth.
    const QSize size = portrait ? QSize(320, 480) : QSize(480, 320);
    const int w = size.width();
    const int h = size.height();
    QImage img(size, QImage::Format_RGB32);
    img.fill(base);
    // The weave, fine threads across and along, is set pixel by pixel: the raster engine hands
    // the spans of every line to worker threads, and for hundreds of one-pixel lines the hand-over
    // costs far more than the drawing. The patterns below are one path each for the same reason.
    const QRgb lightThread = base.lighter(108).rgb();
    const QRgb darkThread = base.darker(108).rgb();
    for (int y = 0; y < h; y += 3) {
        // Format_RGB32 stores a pixel in 32 bits, which is what makes the view of a scan line as
        // QRgb valid. With y going 0, 3, 6, 9, the rows divisible by 6 get the dark thread and the
        // ones between them the light thread.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        std::fill(line, line + w, y % 6 ? lightThread : darkThread);
    }
    const QColor along = base.darker(104);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; x += 4) {
            const QRgb c = line[x];
            // A fixed blend in integers: the weights 166 and 90 add up to 256, so the result
            // cannot exceed 255. A channel of 200 under a thread of 100 gives (33200 + 9000) / 256
            // = 164. The cross threads drawn before therefore still show through.
            line[x] =
                qRgb((qRed(c) * 166 + along.red() * 90) / 256, (qGreen(c) * 166 + along.green() * 90) / 256,
                     (qBlue(c) * 166 + along.blue() * 90) / 256);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QColor a = accent;
    QPainterPath shape;
    switch (pattern) {
    case 1: { // stripes
        const int step = rng.range(28, 64);
        // The band is a third to a fifth of the step: a step of 60 divided by 4 gives stripes 15
        // pixels wide with gaps of 45. The random first x keeps the stripes from beginning at the
        // left edge in every picture.
        const int band = std::max(4, step / rng.range(3, 5));
        for (int x = rng.range(0, step); x < w; x += step)
            shape.addRect(x, 0, band, h);
        p.fillPath(shape, a);
        break;
    }
    case 2: { // check
        a.setAlpha(130);
        const int step = rng.range(40, 80);
        const int band = step / 3;
        // The two directions are kept in separate paths. Filled one after the other with a
        // half-transparent colour they deepen where they cross, as in woven check; in a single
        // path the default odd-even rule would leave the crossings unpainted.
        QPainterPath across;
        for (int x = 0; x < w; x += step)
            shape.addRect(x, 0, band, h);
        for (int y = 0; y < h; y += step)
            across.addRect(0, y, w, band);
        p.fillPath(shape, a);
        p.fillPath(across, a);
        QList<QLine> seams;
        // The seams run down the middle of the upright bands: a step of 60 gives bands of 20 and
        // seams at 10, 70, 130 and so on.
        for (int x = band / 2; x < w; x += step)
            seams.append(QLine(x, 0, x, h));
        p.setPen(QPen(accent.darker(150), 2));
        p.drawLines(seams);
        break;
    }
    case 3: { // dots
        const int step = rng.range(30, 48);
        const int r = std::max(4, step / 5);
        // Odd rows are shifted by half a step, so with a step of 40 they start at x = 20 and the
        // dots stand in a staggered grid. The loops run one step past the right and lower edges so
        // that dots cut by the border are drawn too.
        for (int y = step / 2, row = 0; y < h + step; y += step, ++row)
            for (int x = (row % 2) * step / 2; x < w + step; x += step)
                shape.addEllipse(QPointF(x, y), r, r);
        p.fillPath(shape, a);
        break;
    }
    case 4: { // herringbone
        const int step = rng.range(14, 22);
        for (int y = -step; y < h + step; y += step) {
            shape.moveTo(0, y);
            // The line swings half a step below and above y by turns. With a step of 20 it passes
            // (0, y), (20, y + 10), (40, y - 10), (60, y + 10). The rows begin one step above the
            // picture so that the top edge is covered.
            for (int x = 0; x < w; x += step)
                shape.lineTo(x + step, y + ((x / step) % 2 ? -step / 2 : step / 2));
        }
        p.strokePath(shape, QPen(a, 3));
        break;
    }
    case 5: { // diamonds
        const int step = rng.range(36, 60);
        QList<QLine> lattice;
        // Each line slants by 45 degrees and moves h pixels sideways on its way through the
        // picture. Starting at -h is what brings lines into the left-hand corner; from 0 on, a
        // triangle there would stay empty.
        for (int k = -h; k < w + h; k += step) {
            lattice.append(QLine(k, 0, k + h, h));
            lattice.append(QLine(k, h, k + h, 0));
        }
        p.setPen(QPen(a, 3));
        p.drawLines(lattice);
        break;
    }
    case 6: { // waves
        const int step = rng.range(24, 40);
        const double amp = step / 3.0;
        for (int y = 0; y < h + step; y += step) {
            shape.moveTo(0, y);
            // The curve is approximated by straight pieces of 6 pixels. The factor 2 / step makes
            // one full wave pi * step long: a step of 30 gives a wave of about 94 pixels and, with
            // amp at 10, a swing of 10 to either side.
            for (int x = 0; x <= w; x += 6)
                shape.lineTo(x, y + amp * std::sin(x / double(step) * 2.0));
        }
        p.strokePath(shape, QPen(a, 4));
        break;
    }
    case 7: { // flowers
        const int step = rng.range(60, 90);
        QPainterPath hearts;
        for (int y = step / 2, row = 0; y < h + step; y += step, ++row) {
            for (int x = (row % 2) * step / 2; x < w + step; x += step) {
                for (int k = 0; k < 5; ++k) {
                    // Five petals of radius 8 stand 72 degrees apart at 11 pixels from the middle.
                    // The heart is collected in a path of its own because it has another colour
                    // and must be painted over the petals.
                    const double ang = k * 2.0 * M_PI / 5.0;
                    shape.addEllipse(QPointF(x + 11 * std::cos(ang), y + 11 * std::sin(ang)), 8, 8);
                }
                hearts.addEllipse(QPointF(x, y), 5, 5);
            }
        }
        // Neighbouring petals overlap, their centres being about 13 pixels apart. The default
        // odd-even rule would cut holes where two of them meet; the winding rule fills them as one
        // shape.
        shape.setFillRule(Qt::WindingFill);
        p.fillPath(shape, a);
        p.fillPath(hearts, base.lighter(140));
        break;
    }
    default: // plain
        break;
    }
    // The drape: soft folds of light and shade across the cloth.
    QLinearGradient drape(0, 0, w, 0);
    // The stops alternate between light and dark, beginning and ending with light. Two folds give
    // five stops at 0, 0.25, 0.5, 0.75 and 1, of which the second and fourth are the shade.
    const int folds = rng.range(2, 4);
    for (int i = 0; i <= folds * 2; ++i) {
        const double t = double(i) / (folds * 2);
        drape.setColorAt(t, i % 2 ? QColor(0, 0, 0, 60) : QColor(255, 255, 255, 30));
    }
    p.fillRect(img.rect(), drape);
    return img;
}

// x1 is the left edge of the left leg and x2 the right edge of the right one, so the pair spans
// exactly x1 to x2. The painter is left without a pen and with the leg colour as brush: shapes
// drawn afterwards have no outline, and a caller wanting another fill must set the brush again.
void drawLegs(QPainter &p, const QColor &c, int x1, int x2, int top, int bottom, int thick)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(115));
    p.drawRect(x1, top, thick, bottom - top);
    p.drawRect(x2 - thick, top, thick, bottom - top);
}

QImage drawFurniture(const QString &type, const QColor &wood, const QColor &cloth, Rng &rng)
{
    QImage img(400, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 400);
    wall.setColorAt(0, QColor(0xF4, 0xF1, 0xEA));
    // Two stops almost at the same place make a hard edge instead of a blend: at 0.72 of 400,
    // which is y = 288, the wall ends and the floor begins.
    wall.setColorAt(0.72, QColor(0xE6, 0xE0, 0xD2));
    wall.setColorAt(0.721, QColor(0xC9, 0xBE, 0xA8));
    wall.setColorAt(1, QColor(0xB8, 0xAC, 0x94));
    p.fillRect(img.rect(), wall);
    QRadialGradient shadow(200, 330, 150);
    shadow.setColorAt(0, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(200, 330), 160, 28);

    const QColor edge = wood.darker(150);
    p.setPen(QPen(edge, 2));
    p.setBrush(wood);
    // A small change of height for chair and table. The top edge moves by v and the height shrinks
    // by the same amount, so the feet stay on the floor: 90 + v + 240 - v is 330 for any v. The
    // number is drawn for the other kinds as well.
    const int v = rng.range(-10, 10);
    // The branches compare the type with the same words as the kinds in fillFurniture. A new or
    // renamed kind without a branch here raises no error and is drawn as a pouf.
    if (type == u"Стул") {
        p.drawRect(150, 90 + v, 16, 240 - v);
        p.drawRect(150, 90 + v, 100, 18);
        drawLegs(p, wood, 150, 262, 218, 330, 14);
        p.setBrush(cloth);
        p.drawRoundedRect(140, 200, 130, 22, 6, 6);
        p.drawRoundedRect(166, 116 + v, 70, 70, 8, 8);
    } else if (type == u"Стол") {
        p.drawRect(70, 170 + v, 260, 20);
        drawLegs(p, wood, 85, 315, 190 + v, 330, 16);
        // The rail fits between the legs: they end at 85 + 16 = 101 and start at 315 - 16 = 299,
        // which leaves 198. It takes the darker leg colour because drawLegs left that brush set.
        p.drawRect(101, 200 + v, 198, 14);
    } else if (type == u"Кресло") {
        p.setBrush(cloth);
        p.drawRoundedRect(120, 90, 160, 140, 24, 24);
        p.drawRoundedRect(95, 170, 50, 120, 16, 16);
        p.drawRoundedRect(255, 170, 50, 120, 16, 16);
        p.setBrush(cloth.lighter(115));
        p.drawRoundedRect(140, 215, 120, 55, 12, 12);
        drawLegs(p, wood, 110, 290, 290, 330, 10);
    } else if (type == u"Диван") {
        p.setBrush(cloth);
        p.drawRoundedRect(50, 120, 300, 110, 22, 22);
        p.drawRoundedRect(30, 180, 55, 110, 16, 16);
        p.drawRoundedRect(315, 180, 55, 110, 16, 16);
        p.setBrush(cloth.lighter(112));
        p.drawRoundedRect(85, 220, 115, 55, 10, 10);
        p.drawRoundedRect(200, 220, 115, 55, 10, 10);
        drawLegs(p, wood, 45, 355, 290, 325, 10);
    } else if (type == u"Шкаф") {
        p.drawRect(110, 40, 180, 285);
        p.drawLine(200, 45, 200, 320);
        p.setBrush(edge);
        p.drawEllipse(QPoint(190, 190), 4, 4);
        p.drawEllipse(QPoint(210, 190), 4, 4);
        p.setBrush(wood.darker(110));
        p.drawRect(104, 32, 192, 12);
    } else if (type == u"Комод" || type == u"Тумба") {
        // Both kinds share one drawing and differ in the top edge and the number of drawers. Four
        // drawers from 130 are (320 - 130 - 10) / 4 = 45 high each, two from 200 are 55, and 6
        // pixels of each height are the gap.
        const int top = type == u"Комод" ? 130 : 200;
        const int drawers = type == u"Комод" ? 4 : 2;
        p.drawRect(100, top, 200, 320 - top);
        const int hgt = (320 - top - 10) / drawers;
        for (int i = 0; i < drawers; ++i) {
            p.setBrush(wood.lighter(108));
            p.drawRect(108, top + 6 + i * hgt, 184, hgt - 6);
            p.setBrush(edge);
            p.drawRoundedRect(185, top + 6 + i * hgt + hgt / 2 - 6, 30, 6, 3, 3);
        }
        drawLegs(p, wood, 104, 296, 320, 332, 12);
    } else if (type == u"Кровать") {
        p.drawRoundedRect(40, 140, 30, 190, 6, 6);
        p.drawRect(40, 250, 320, 50);
        p.drawRoundedRect(330, 200, 30, 130, 6, 6);
        p.setBrush(cloth.lighter(130));
        p.drawRoundedRect(70, 220, 260, 36, 10, 10);
        p.setBrush(Qt::white);
        p.drawRoundedRect(78, 200, 70, 28, 10, 10);
    } else if (type == u"Стеллаж") {
        p.setBrush(Qt::NoBrush);
        p.drawRect(120, 40, 160, 290);
        // Six boards at 40, 98, 156, 214, 272 and 330, centred on those heights. Their spacing of
        // 58 is used again below to place the objects.
        for (int y = 40; y <= 330; y += 58)
            p.fillRect(120, y - 4, 160, 8, wood);
        for (int i = 0; i < 6; ++i) {
            // Each object keeps its own column, 22 pixels after the last, so two on the same shelf
            // cannot overlap. With shelf 0 it ends at 62 + 30 = 92, just above the board starting
            // at 94. The range 0 to 3 leaves the lowest compartment empty.
            const int shelf = rng.range(0, 3);
            p.fillRect(130 + i * 22, 62 + shelf * 58, 14, 30, cloth.darker(100 + 10 * i));
        }
    } else { // Пуф and anything else
        p.setBrush(cloth);
        p.drawRoundedRect(130, 230, 140, 80, 30, 30);
        p.setBrush(cloth.lighter(115));
        p.drawEllipse(QPoint(200, 235), 70, 16);
    }
    return img;
}

// A sample of the wood finish for a furniture variant: the plain colour with 18 curved grain
// lines, each a little darker than the ground and bent at random.
QImage drawFinish(const QColor &colour, Rng &rng)
{
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Grain of the wood.
    for (int i = 0; i < 18; ++i) {
        const int y = rng.range(0, 200);
        QPainterPath path;
        path.moveTo(0, y);
        path.cubicTo(60, y + rng.range(-12, 12), 140, y + rng.range(-12, 12), 200, y + rng.range(-6, 6));
        p.setPen(QPen(colour.darker(rng.range(108, 125)), rng.range(1, 3)));
        p.drawPath(path);
    }
    return img;
}

// --- catalogs ------------------------------------------------------------------------------

struct Catalog
{
    QString folder;
    // The open connection of the catalog. The stores and datasets of the functions below work on
    // the database it owns, so none of them may outlive the Catalog.
    std::unique_ptr<CatalogDatabase> database;
    // Read once when the catalog is made. It supplies the thumbnail sizes of the picture fields
    // and the list of master fields copied into an order line.
    TableSchema schema;
};

// Builds the catalog from the template folder of the same name and then opens it; the database
// file has to be there before it can be opened and its schema read. The folder is kept with a
// trailing slash, on which the path joins elsewhere rely.
Catalog makeCatalog(const QString &templatesSource, const QString &workDir, const QString &name)
{
    const QString folder = catalogfolder::withSeparator(workDir) + name + u'/';
    const templatebuilder::Result built = templatebuilder::build(
        catalogfolder::withSeparator(templatesSource) + u"Databases/"_s + name, folder);
    // The template builder reports failure in its result. It is turned into an exception here, so
    // that the steps after it need no checks and build() has one place for errors.
    if (!built.ok)
        throw DemoError(u"шаблон \""_s + name + u"\": "_s + built.error);
    Catalog c;
    c.folder = folder;
    c.database = CatalogDatabase::open(folder + catalogfolder::databaseRelative());
    DocumentStore store(&c.database->db());
    c.schema = TableSchema::load(store);
    return c;
}

// The size comes from the field's entry in the schema, so the thumbnails follow what the template
// sets for that field.
QSize thumbnailSize(const TableSchema &schema, FieldLevel level, const QString &field)
{
    const FieldEntry e = schema.findFields(level).findByName(field);
    return QSize(e.width(), e.height());
}

// Hands a drawn image to the setter by way of a JPEG file. The file name is the same for every
// picture and is overwritten by the next one, so the setter must be finished with it when it
// returns. An empty string from the setter means success; any other text ends the build.
void putPicture(const PictureSetter &setPicture, const Catalog &c, FieldLevel level, const QString &field,
                qint64 id, const QImage &image, const QString &tempDir, Result &result)
{
    const QString file = tempDir + u"/picture.jpg"_s;
    if (!image.save(file, "JPG", 88))
        throw DemoError(u"не удалось записать "_s + file);
    const QSize size = thumbnailSize(c.schema, level, field);
    const QString error = setPicture(c.folder, field, QString::number(id), size.width(), size.height(), file);
    if (!error.isEmpty())
        throw DemoError(error);
    ++result.pictures;
}

// To be called between append() and post(), since it writes into the row being edited. Either
// field may be absent from a table and is then left out.
void stamp(Dataset &d, Rng &rng, const QDateTime &when)
{
    if (d.hasField(u"GUID"_s))
        d.setValue(u"GUID"_s, rng.guid());
    if (d.hasField(u"TS"_s))
        d.setValue(u"TS"_s, when);
}

// density and price are middle values. A record varies the density by up to 15 either way and
// takes 0.8 to 1.3 times the price.
struct FabricType
{
    QString name;
    QString composition;
    int density;
    int price;
};

// Works in two passes. The first fills the master rows and puts in their pictures, remembering the
// pieces of each fabric; after the master rows are saved, the second writes the pieces as detail
// rows under the IDs given. The IDs are returned in the order of creation, and makeOrders uses the
// first two.
QList<qint64> fillFabrics(Catalog &c, const QString &valuesFile, const PictureSetter &setPicture, int count,
                          Rng &rng, const QString &tempDir, Result &result)
{
    const QList<FabricType> types{
        {u"Хлопок"_s, u"100% хлопок"_s, 140, 320},
        {u"Лён"_s, u"100% лён"_s, 190, 540},
        {u"Полулён"_s, u"55% лён, 45% хлопок"_s, 170, 430},
        {u"Шёлк"_s, u"100% шёлк"_s, 70, 1850},
        {u"Шерсть"_s, u"80% шерсть, 20% полиамид"_s, 280, 1240},
        {u"Вискоза"_s, u"100% вискоза"_s, 120, 390},
        {u"Бархат"_s, u"85% полиэстер, 15% хлопок"_s, 320, 890},
        {u"Твид"_s, u"70% шерсть, 30% полиэстер"_s, 350, 1390},
        {u"Сатин"_s, u"100% хлопок"_s, 125, 360},
        {u"Габардин"_s, u"65% полиэстер, 35% вискоза"_s, 210, 480},
        {u"Шифон"_s, u"100% полиэстер"_s, 60, 290},
        {u"Жаккард"_s, u"50% хлопок, 50% полиэстер"_s, 300, 760},
        {u"Деним"_s, u"98% хлопок, 2% эластан"_s, 340, 650},
        {u"Велюр"_s, u"80% хлопок, 20% полиэстер"_s, 360, 980},
        {u"Рогожка"_s, u"100% полиэстер"_s, 330, 520},
        {u"Флис"_s, u"100% полиэстер"_s, 250, 310},
    };
    // The position in this list is the pattern number passed to drawFabric, from 0 for plain to 7
    // for flowers. Reordering the names without the cases there would give records whose name and
    // picture disagree.
    const QStringList patterns{u"Гладкий"_s, u"Полоска"_s, u"Клетка"_s, u"Горох"_s,
                               u"Ёлочка"_s,  u"Ромб"_s,    u"Волна"_s,  u"Цветы"_s};
    const QList<NamedColour> colours = colourList(valuesFile, u"tblCurrent3"_s);
    QStringList stores;
    for (const NamedColour &s : colourList(valuesFile, u"tblDetails3"_s))
        stores.append(s.name);
    const QList<int> widths{140, 145, 150, 160, 180, 280, 300};
    // A fixed day instead of today, so that the dates depend only on the seed. Arrivals lie up to
    // 700 days before it.
    const QDate base(2026, 11, 30);

    SQLite::Database &db = c.database->db();
    MemoryDataset master(catalogtables::Current);
    master.load(db);
    TableDataset details(db, catalogtables::Details);
    details.open();
    // What the second pass needs from the first: the ID, known only once the master row is posted,
    // the lengths already added up in the master row, and the arrival date.
    struct Rolls
    {
        qint64 id;
        QList<int> lengths;
        QDate arrival;
    };
    QList<Rolls> rolls;
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        const FabricType &type = rng.pick(types);
        const int pattern = rng.range(0, int(patterns.size()) - 1);
        const NamedColour &colour = rng.pick(colours);
        NamedColour accent = rng.pick(colours);
        // An accent equal to the ground would make the pattern invisible, so another shade of the
        // same colour is taken: darker for a bright one, lighter for a dim one. A brightness of
        // 200 falls to about 117, and 80 rises to 136. accent is a copy, so the shared colour list
        // is not changed.
        if (accent.name == colour.name)
            accent.colour =
                colour.colour.value() > 128 ? colour.colour.darker(170) : colour.colour.lighter(170);
        // Rounded to whole tens. A base of 320 with a draw of 0.5 gives 320 * 1.05 = 336, which
        // becomes 34 * 10 = 340.
        const int price = int(std::lround(type.price * (0.8 + 0.5 * rng.real()) / 10.0)) * 10;
        const QDate arrival = base.addDays(-rng.range(0, 700));
        QList<int> lengths;
        // About one fabric in ten gets no pieces. Its total stays 0, the flag tblCurrent9 becomes
        // false and the second pass writes no detail rows for it, so master and details agree.
        const int n = rng.chance(0.1) ? 0 : rng.range(1, 4);
        int total = 0;
        for (int k = 0; k < n; ++k) {
            lengths.append(rng.range(5, 60));
            total += lengths.last();
        }
        master.append();
        master.setValue(u"tblCurrent1"_s, QString(u"ТК-"_s + QString::number(10001 + i)));
        master.setValue(u"tblCurrent2"_s, QString(type.name + u" «"_s + patterns[pattern] + u'»'));
        master.setValue(u"tblCurrent3"_s, colour.name);
        master.setValue(u"tblCurrent4"_s, type.composition);
        master.setValue(u"tblCurrent5"_s, double(rng.pick(widths)));
        master.setValue(u"tblCurrent6"_s, double(type.density + rng.range(-15, 15)));
        master.setValue(u"tblCurrent7"_s, double(price));
        master.setValue(u"tblCurrent9"_s, total > 0);
        master.setValue(u"tblCurrent10"_s, arrival);
        master.setValue(u"tblCurrent11"_s, double(std::lround(price * 0.55)));
        master.setValue(u"tblCurrent12"_s, double(total));
        master.setValue(u"Wizard"_s, u"Отрез"_s);
        // At most 28000 seconds, or 7 h 46 min 40 s, are added to 10:00, so the time stays within
        // the same day.
        stamp(master, rng, QDateTime(arrival, QTime(10, 0).addSecs(rng.range(0, 28000))));
        master.post();
        // The ID is read back after post() because the picture, the detail rows and the returned
        // list all refer to the record by it.
        const qint64 id = master.value(u"ID"_s).toLongLong();
        ids.append(id);
        rolls.append({id, lengths, arrival});
        putPicture(setPicture, c, FieldLevel::Master, u"tblCurrent8_TImage"_s, id,
                   drawFabric(colour.colour, accent.colour, pattern, rng.chance(0.08), rng), tempDir, result);
    }
    master.save(db);
    result.records += count;

    // One transaction for all pieces spares a commit per row, and IMMEDIATE takes the write lock
    // at the start instead of at the first write. If a row throws, the transaction is rolled back
    // when it goes out of scope.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (const Rolls &r : rolls) {
        for (qsizetype k = 0; k < r.lengths.size(); ++k) {
            details.append();
            // Ties the piece to its fabric. The piece number below repeats that ID and counts from
            // 1: the second piece of record 15 is "Р-15-2".
            details.setValue(u"CurrentID"_s, r.id);
            details.setValue(u"tblDetails1"_s,
                             QString(u"Р-"_s + QString::number(r.id) + u'-' + QString::number(k + 1)));
            details.setValue(u"tblDetails2"_s, double(r.lengths[k]));
            details.setValue(u"tblDetails3"_s, rng.pick(stores));
            details.setValue(u"tblDetails4"_s, r.arrival.addDays(rng.range(0, 20)));
            details.setValue(u"tblDetails5"_s, rng.chance(0.05));
            stamp(details, rng, QDateTime(r.arrival, QTime(12, 0)));
            details.post();
            ++result.detailRows;
        }
    }
    transaction.commit();
    return ids;
}

void fillFurniture(Catalog &c, const QString &valuesFile, const PictureSetter &setPicture, int count,
                   Rng &rng, const QString &tempDir, Result &result)
{
    // Middle values for one kind of furniture. The type is stored in the record and also chooses
    // the drawing; upholstered decides whether a cloth is named in the record and its description.
    struct Kind
    {
        QString type;
        int w, d, h, weight, price;
        bool upholstered;
    };
    const QList<Kind> kinds{
        {u"Стул"_s, 45, 50, 90, 6, 4500, true},         {u"Стол"_s, 140, 80, 75, 32, 18000, false},
        {u"Кресло"_s, 80, 85, 95, 24, 21000, true},     {u"Диван"_s, 210, 95, 90, 70, 54000, true},
        {u"Шкаф"_s, 120, 60, 210, 95, 38000, false},    {u"Комод"_s, 100, 45, 90, 45, 24000, false},
        {u"Кровать"_s, 170, 210, 110, 80, 46000, true}, {u"Стеллаж"_s, 90, 35, 200, 30, 12500, false},
        {u"Тумба"_s, 50, 40, 55, 14, 7800, false},      {u"Пуф"_s, 45, 45, 45, 5, 3900, true},
    };
    const QStringList models{u"Виктория"_s, u"Амстердам"_s, u"Классик"_s, u"Лофт"_s,   u"Прованс"_s,
                             u"Сканди"_s,   u"Модерн"_s,    u"Милан"_s,   u"Верона"_s, u"Лагуна"_s,
                             u"Бергамо"_s,  u"Осло"_s,      u"Честер"_s,  u"Рим"_s};
    const QList<NamedColour> materials = colourList(valuesFile, u"tblCurrent4"_s);
    const QList<NamedColour> finishes = colourList(valuesFile, u"tblDetails2"_s);
    const QList<NamedColour> cloths{
        {u"велюр серый"_s, QColor(0x8A, 0x8D, 0x91)},     {u"велюр изумрудный"_s, QColor(0x1F, 0x6E, 0x5A)},
        {u"рогожка бежевая"_s, QColor(0xCF, 0xBF, 0x9F)}, {u"экокожа коричневая"_s, QColor(0x6B, 0x42, 0x26)},
        {u"шенилл синий"_s, QColor(0x2F, 0x4A, 0x7F)},    {u"лён натуральный"_s, QColor(0xD8, 0xCC, 0xB0)}};
    const QStringList grades{u"Стандарт"_s, u"Премиум"_s, u"Люкс"_s};

    SQLite::Database &db = c.database->db();
    MemoryDataset master(catalogtables::Current);
    master.load(db);
    TableDataset details(db, catalogtables::Details);
    details.open();
    const QDateTime when(QDate(2026, 10, 1), QTime(9, 30));
    QList<QPair<qint64, int>> variants;
    for (int i = 0; i < count; ++i) {
        const Kind &kind = rng.pick(kinds);
        const NamedColour &material = rng.pick(materials);
        const NamedColour &cloth = rng.pick(cloths);
        // One factor from 0.85 to 1.15 serves width, depth, weight and price, so a larger piece is
        // also heavier and dearer. A table at 1.1 is 154 wide instead of 140 and costs 19800
        // instead of 18000. The height varies by itself, by 5 percent at most.
        const double scale = 0.85 + 0.3 * rng.real();
        const int price = int(std::lround(kind.price * scale / 100.0)) * 100;
        master.append();
        master.setValue(u"tblCurrent1"_s, QString(u"МБ-"_s + QString::number(2001 + i)));
        master.setValue(u"tblCurrent2"_s, QString(kind.type + u" «"_s + rng.pick(models) + u'»'));
        master.setValue(u"tblCurrent3"_s, kind.type);
        master.setValue(u"tblCurrent4"_s, material.name);
        // A cloth is picked for every record, upholstered or not, because the drawing takes its
        // colour in any case; only the text is replaced by a dash.
        master.setValue(u"tblCurrent5"_s, kind.upholstered ? cloth.name : u"—"_s);
        master.setValue(u"tblCurrent6"_s, double(std::lround(kind.w * scale)));
        master.setValue(u"tblCurrent7"_s, double(std::lround(kind.d * scale)));
        master.setValue(u"tblCurrent8"_s, double(std::lround(kind.h * (0.95 + 0.1 * rng.real()))));
        master.setValue(u"tblCurrent9"_s, double(std::lround(kind.weight * scale)));
        master.setValue(u"tblCurrent10"_s, double(price));
        // The flag and the number in tblCurrent13 belong together: 14 to 45 when it is set, 1 to 5
        // when it is not.
        const bool toOrder = rng.chance(0.3);
        master.setValue(u"tblCurrent12"_s, toOrder);
        master.setValue(u"tblCurrent13"_s, double(toOrder ? rng.range(14, 45) : rng.range(1, 5)));
        master.setValue(u"tblCurrent14"_s, double(std::lround(price * 0.6)));
        const QString upholstery = kind.upholstered ? QString(u", обивка — "_s + cloth.name) : QString();
        // The sizes are computed with the same expressions as tblCurrent6 and tblCurrent7, so the
        // description shows the numbers stored in the record. A change to the rounding has to be
        // made in both places.
        master.setValue(u"tblCurrent15"_s,
                        QString(kind.type + u", "_s + material.name.toLower() + upholstery + u". Размеры "_s +
                                QString::number(std::lround(kind.w * scale)) + u"×"_s +
                                QString::number(std::lround(kind.d * scale)) + u" см."_s));
        master.setValue(u"Wizard"_s, u"Заказ"_s);
        stamp(master, rng, when.addDays(-rng.range(0, 300)));
        master.post();
        const qint64 id = master.value(u"ID"_s).toLongLong();
        // The number of variants is drawn now and used after the master rows are saved. Its upper
        // limit of 3 is the length of grades, which is indexed by it below.
        variants.append({id, rng.range(0, 3)});
        putPicture(setPicture, c, FieldLevel::Master, u"tblCurrent11_TImage"_s, id,
                   drawFurniture(kind.type, material.colour, cloth.colour, rng), tempDir, result);
    }
    master.save(db);
    result.records += count;

    // Collects the ID and colour of each variant while the rows are written, so that the pictures
    // can wait until the transaction is over.
    QList<QPair<qint64, QColor>> finishPictures;
    {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        for (const auto &[masterId, n] : variants) {
            for (int k = 0; k < n; ++k) {
                const NamedColour &finish = rng.pick(finishes);
                details.append();
                details.setValue(u"CurrentID"_s, masterId);
                details.setValue(u"tblDetails1"_s, grades[k]);
                details.setValue(u"tblDetails2"_s, finish.name);
                // The first variant gets 0, since k is the factor; the third with a draw of 20
                // gets 2 * 20 * 100 = 4000.
                details.setValue(u"tblDetails3"_s, double(k * rng.range(15, 40) * 100));
                details.setValue(u"tblDetails4"_s, double(rng.range(3, 30)));
                stamp(details, rng, when);
                details.post();
                finishPictures.append({details.value(u"ID"_s).toLongLong(), finish.colour});
                ++result.detailRows;
            }
        }
        transaction.commit();
    }
    // Runs after the commit. The setter receives the folder and not this connection, and another
    // SQLite connection would neither see rows still uncommitted nor be able to write while the
    // lock is held.
    for (const auto &[detailId, colour] : finishPictures)
        putPicture(setPicture, c, FieldLevel::Details, u"tblDetails5_TImage"_s, detailId,
                   drawFinish(colour, rng), tempDir, result);
}

// The guide name passed in has to equal the text that the fill function writes into the field
// "Wizard" of its records: "Отрез" for fabrics, "Заказ" for furniture.
void copyGuide(Catalog &c, const QString &guideName)
{
    DocumentStore store(&c.database->db());
    const QString text = store.read(u"wizard.xml"_s);
    if (text.isEmpty())
        throw DemoError(u"в каталоге "_s + c.folder + u" нет шаблона ГИДа wizard.xml"_s);
    // "Добавить ГИД" makes a guide the same way: a copy of the template under the guide's name.
    store.write(u"wizard.master."_s + guideName + u".xml"_s, text);
}

// --- orders --------------------------------------------------------------------------------

QDomDocument readSourceXml(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DemoError(u"нет файла "_s + file);
    QString error;
    QDomDocument doc = xml::parseBytes(f.readAll(), &error);
    if (doc.isNull())
        throw DemoError(file + u": "_s + error);
    // Removes the comments standing beside the root element, so that they do not reach the files
    // written from this document. Comments inside the root element are kept.
    for (QDomNode n = doc.firstChild(); !n.isNull();) {
        // Taken before the removal, because a removed node no longer has a sibling to go on to.
        const QDomNode next = n.nextSibling();
        if (n.isComment())
            doc.removeChild(n);
        n = next;
    }
    return doc;
}

void writeXmlFile(const QString &file, const QDomDocument &doc)
{
    QFile f(file);
    const QByteArray bytes = xml::toBytes(doc);
    // A write that stores fewer bytes than asked for counts as a failure too, so a full disk is
    // reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw DemoError(u"не удалось записать "_s + file);
}

// One line of the example order, as the guide writes it: the guide's order schema, the catalog
// folder relative to the workspace, the guide values and every master value of the record.
void appendLine(QDomDocument &order, const QString &ordersDir, const QString &orderName, Catalog &c,
                qint64 id, const QList<QPair<QString, QString>> &wizardValues, Rng &rng)
{
    DocumentStore store(&c.database->db());
    const QDomDocument guide = xml::parse(store.read(u"wizard.xml"_s));
    MemoryDataset master(catalogtables::Current);
    master.load(c.database->db());
    const int row = master.rowOfId(id);
    if (row < 0)
        throw DemoError(u"нет записи "_s + QString::number(id));

    // The same ID goes into the line and into the names of its picture files, which is how a
    // picture is matched to its line.
    const QString lineId = rng.guid();
    QDomElement line = order.createElement(u"Line"_s);
    // The line is attached first and filled afterwards. QDom elements are handles to shared nodes,
    // so what is added to it later still lands in the order.
    xml::child(order.documentElement(), u"Details"_s).appendChild(line);
    xml::setChildText(line, u"ID"_s, lineId);
    QDomElement schema = xml::child(line, u"Schema"_s);
    const QDomElement orderSchema = guide.documentElement().firstChildElement(u"OrderSchema"_s);
    // Copies every entry of the guide's order schema as a tag with its text. When the guide has no
    // such element the loop does not run and the schema of the line stays empty.
    for (QDomElement f = orderSchema.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        xml::setChildText(schema, f.tagName(), f.text());
    xml::setChildText(line, u"Database"_s, QDir::toNativeSeparators(QDir(c.folder).dirName() + u'/'));
    QDomElement data = xml::child(line, u"Data"_s);
    // Appends without looking for an element of the same name, so the order of the calls is the
    // order in the file: guide values, table type, master fields, record ID. An empty value still
    // gets its element.
    auto add = [&](const QString &name, const QString &value) {
        QDomElement e = order.createElement(name);
        if (!value.isEmpty())
            e.appendChild(order.createTextNode(value));
        data.appendChild(e);
    };
    for (const auto &[name, value] : wizardValues)
        add(u"Wizard."_s + name, value);
    add(u"TableType"_s, u"Master"_s);
    for (const FieldEntry &f : c.schema.findFields(FieldLevel::Master).entries()) {
        add(u"Master."_s + f.name(), valueText(master.valueAt(row, f.name())));
        if (f.isImageField()) {
            // Looks for the thumbnail of this record under its field name and ID, ignoring letter
            // case. A record without one is no error: the line is written without a picture file.
            const QString thumb = catalogfolder::findNoCase(c.folder, u"Data/Img/"_s + f.name() + u'_' +
                                                                          QString::number(id) + u".bmp"_s);
            if (!thumb.isEmpty()) {
                const QString target = ordersDir + orderName + u'/' + f.name() + u'_' + lineId + u".bmp"_s;
                // QFile::copy refuses to overwrite, so an existing target has to go first.
                QFile::remove(target);
                QFile::copy(thumb, target);
            }
        }
    }
    add(u"RecordID"_s, QString::number(id));
}

void makeOrders(const QString &templatesSource, const QString &programDir, Catalog &fabrics,
                const QList<qint64> &fabricIds, Rng &rng)
{
    const QString source = catalogfolder::withSeparator(templatesSource) + u"Orders/"_s;
    const QString orders = catalogfolder::withSeparator(programDir) + u"GlobalOrders/"_s;
    QDir().mkpath(orders);
    const QDomDocument definition = readSourceXml(source + u"order.xml"_s);
    const QDomDocument empty = readSourceXml(source + u"template.xml"_s);
    writeXmlFile(orders + u"order.xml"_s, definition);
    writeXmlFile(orders + u"template.xml"_s, empty);
    // The example needs two fabrics. With fewer, the order definition and the empty order are
    // already in place and only the example is left out.
    if (fabricIds.size() < 2)
        return;

    // An example order made as "create order" does: a copy of the empty order and its folder.
    const QString name = u"Пример"_s;
    // Clears the pictures of an earlier run. They are named after line IDs, so with another seed
    // they would stay behind beside the new ones.
    QDir(orders + name).removeRecursively();
    QDir().mkpath(orders + name);
    // A deep copy is needed: assigning a QDomDocument shares its nodes, and filling the order
    // would then change the empty order as well.
    QDomDocument order = empty.cloneNode(true).toDocument();
    QDomElement header = xml::child(order.documentElement(), u"Master"_s);
    const QList<QPair<QString, QString>> headerValues{{u"Customer"_s, u"ООО «Уютный дом»"_s},
                                                      {u"Phone"_s, u"+7 (495) 000-00-00"_s},
                                                      {u"OrderDate"_s, u"01.12.2026"_s},
                                                      {u"Delivery"_s, u"Курьер"_s},
                                                      {u"Note"_s, u"Позвонить за день до доставки"_s}};
    const QDomElement fields =
        definition.documentElement().firstChildElement(u"Master"_s).firstChildElement(u"Fields"_s);
    // The definition decides which header fields exist and in what order. A field without a sample
    // value is written empty, and a sample value whose field is not defined is dropped.
    for (QDomElement f = fields.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        const QString field = xml::childText(f, u"Name"_s);
        QString value;
        for (const auto &[n, v] : headerValues)
            if (n == field)
                value = v;
        xml::setChildText(header, field, value);
    }
    MemoryDataset master(catalogtables::Current);
    master.load(fabrics.database->db());
    const QList<QPair<qint64, int>> lines{{fabricIds[0], 3}, {fabricIds[1], 12}};
    for (const auto &[id, length] : lines) {
        // The price is read back from the stored record, so the total fits the catalog: 3 at a
        // price of 340 gives 1020. The total is rounded to two decimals before it becomes text.
        const double price = master.valueAt(master.rowOfId(id), u"tblCurrent7"_s).toDouble();
        appendLine(order, orders, name, fabrics, id,
                   {{u"Length"_s, QString::number(length)},
                    {u"Purpose"_s, u"Шторы"_s},
                    {u"Total"_s, QString::number(std::round(length * price * 100) / 100, 'g', 15)},
                    {u"Note"_s, QString()}},
                   rng);
    }
    // Written last, after the lines and their pictures, so an error on the way leaves no newly
    // written order file.
    writeXmlFile(orders + name + u".xml"_s, order);
}

} // namespace

// Makes the fabrics catalog, then the furniture catalog, then the orders, which need the fabric
// IDs and the fabrics database still open. Failures inside come back as text in the result instead
// of an exception. Nothing already made is removed then, and the result keeps the catalogs and
// counts reached so far.
Result build(const QString &templatesSource, const QString &programDir, const PictureSetter &setPicture,
             const Options &options)
{
    Result result;
    try {
        const QString work = catalogfolder::withSeparator(programDir) + u"WorkSpace/"_s;
        QDir().mkpath(work);
        // Holds the picture file handed to the setter. The folder is deleted with its contents
        // when this object goes out of scope, so it has to live through both fill functions.
        QTemporaryDir temp;
        if (!temp.isValid())
            throw DemoError(u"нет временной папки"_s);
        Rng rng(options.seed);
        const QString databases = catalogfolder::withSeparator(templatesSource) + u"Databases/"_s;

        Catalog fabrics = makeCatalog(templatesSource, work, u"Ткани"_s);
        copyGuide(fabrics, u"Отрез"_s);
        const QList<qint64> fabricIds = fillFabrics(fabrics, databases + u"Ткани/values.txt"_s, setPicture,
                                                    options.fabrics, rng, temp.path(), result);
        result.catalogs.append(fabrics.folder);

        Catalog furniture = makeCatalog(templatesSource, work, u"Мебель"_s);
        copyGuide(furniture, u"Заказ"_s);
        fillFurniture(furniture, databases + u"Мебель/values.txt"_s, setPicture, options.furniture, rng,
                      temp.path(), result);
        result.catalogs.append(furniture.folder);

        makeOrders(templatesSource, programDir, fabrics, fabricIds, rng);
        // Set only after the last step, so a true value means that both catalogs and the orders
        // were made.
        result.ok = true;
    } catch (const DemoError &e) {
        // This handler must stand before the general one: DemoError is a std::exception too and
        // would otherwise be caught there, with its text taken from the byte string.
        result.error = e.message;
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace vellumix::demoworkspace
