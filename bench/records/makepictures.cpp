// Fixtures of the thumbnail benchmark: camera-sized JPEG pictures (kept in a cache folder, made
// once, in parallel) and a catalog whose master table has one record per picture.
//   bench_records_makepictures pictures FOLDER COUNT [WIDTHxHEIGHT]
//   bench_records_makepictures catalog FOLDER COUNT THUMBWIDTH THUMBHEIGHT

#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gradients and shapes like a scene, with per-pixel noise like a sensor's, so the JPEG is as
// large and as costly to decode as a camera's.
QImage cameraPicture(const QSize &size, int seed)
{
    // The seed is the picture's number, so its content does not depend on which thread draws it or
    // in what order.
    std::mt19937 rng(seed);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(int(rng() % 360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(int(rng() % 360), 200, 90));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        // The radius runs from 50 to just under 50 plus a fifth of the width: 50 to 849 for a
        // picture 4000 wide.
        const int r = 50 + int(rng() % unsigned(size.width() / 5));
        const QPointF c(rng() % unsigned(size.width()), rng() % unsigned(size.height()));
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor::fromHsv(int(rng() % 360), int(rng() % 256), 255, 220));
        // Zero opacity at the rim makes each circle fade into what lies beneath instead of ending
        // in a hard edge.
        g.setColorAt(1, QColor::fromHsv(int(rng() % 360), int(rng() % 256), int(rng() % 256), 0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    // Painting must be finished before the pixels are changed directly through scanLine.
    p.end();
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = line[x];
            // One offset goes to all three channels, so the noise changes brightness more than
            // hue. Clamping stops wrap-around: 250 + 12 becomes 255, not 6.
            const int n = noise(rng);
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

// Makes pictures 1 to count on all processor cores and returns 1 if any could not be saved.
// Pictures from an earlier run are kept, whatever size they were made with, so a new size needs
// another folder.
int makePictures(const QString &folder, int count, const QSize &size)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    std::atomic<int> next{1};
    std::atomic<int> made{0};
    std::atomic<bool> failed{false};
    // hardware_concurrency may return 0 when the number is unknown, and at least one worker is
    // needed.
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            // The atomic increment gives each number to exactly one thread. With a count of 3 the
            // numbers 1, 2 and 3 are drawn, and a thread that receives 4 or more stops.
            for (int i = next++; i <= count; i = next++) {
                const QString path = folder + u'/' + QString::number(i) + u".jpg"_s;
                // QFileInfo reports size 0 for a missing file, so this one test also covers
                // pictures not made yet.
                if (QFileInfo(path).size() > 0)
                    continue;
                // The picture is saved under a temporary name and then renamed, so an interrupted
                // run leaves a .part file and not a truncated .jpg that the size test would
                // accept. The format is passed explicitly because this suffix does not tell it.
                const QString tmp = path + u".part"_s;
                if (!cameraPicture(size, i).save(tmp, "JPEG", 92) || !QDir().rename(tmp, path))
                    failed = true;
                ++made;
            }
        });
    }
    // The threads use this function's local variables by reference, so all must end before it
    // returns, and the results are complete only after the joins.
    for (std::thread &t : pool)
        t.join();
    std::printf("%d pictures in %s (%d made now)\n", count, qPrintable(folder), made.load());
    return failed ? 1 : 0;
}

int makeCatalog(const QString &folder, int count, int width, int height)
{
    // Everything in the folder is deleted first, unlike in makePictures, so never point this at
    // the picture cache.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + u"/Data/Img"_s) || !QDir().mkpath(folder + u"/Data/Original"_s))
        return 1;
    SQLite::Database db(QString(folder + u"/Data/database.edb"_s).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    vellumix::DocumentStore::ensureTable(db);
    // The field names here must equal the columns of the CREATE TABLE below. The thumbnail size is
    // filled into the image field's Width and Height.
    vellumix::DocumentStore(&db).write(
        u"table.xml"_s,
        u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Table><General/><Fields>"
        "<Field><Name>tblCurrent1</Name><Caption>Название</Caption><Type>varchar</Type></Field>"
        "<Field><Name>tblCurrent2_TImage</Name><Caption>Фото</Caption><Type>image</Type>"
        "<Width>%1</Width><Height>%2</Height></Field></Fields><Details/></Table>"_s.arg(width)
            .arg(height));
    db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, tblCurrent1 TEXT, tblCurrent2_TImage TEXT)");
    SQLite::Transaction tx(db);
    // Only ID is set, from 1 to count like the picture numbers; the caption and image columns stay
    // NULL.
    for (int i = 1; i <= count; ++i) {
        SQLite::Statement q(db, "INSERT INTO tblCurrent (ID) VALUES (?)");
        q.bind(1, i);
        q.exec();
    }
    tx.commit();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so index 0 is the command.
    const QStringList args = app.arguments().mid(1);
    bool ok = false;
    if (args.size() >= 3 && args.at(0) == u"pictures") {
        const int count = args.at(2).toInt(&ok);
        QSize size(4000, 3000);
        if (args.size() > 3) {
            // A size without an x, such as 800, yields 800 by 0, because value returns an empty
            // string for the absent part; isEmpty then rejects it and the usage is printed.
            const QStringList wh = args.at(3).split(u'x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        }
        if (ok && count > 0 && !size.isEmpty())
            return makePictures(args.at(1), count, size);
    } else if (args.size() == 5 && args.at(0) == u"catalog") {
        const int count = args.at(2).toInt(&ok);
        // Unlike for pictures, a count of 0 is accepted and gives a catalog without records.
        if (ok)
            return makeCatalog(args.at(1), count, args.at(3).toInt(), args.at(4).toInt());
    }
    std::fprintf(stderr, "usage: bench_records_makepictures pictures FOLDER COUNT [WxH]\n"
                         "       bench_records_makepictures catalog FOLDER COUNT THUMBWIDTH THUMBHEIGHT\n");
    return 2;
}
