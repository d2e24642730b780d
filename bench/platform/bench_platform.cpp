// Costs the program pays on every setting, parameter and document access: the INI file is read
// whole per read and rewritten per write, documents move whole through SQLite and QDom.

#include "core/documentstore.h"
#include "platform/cp1251.h"
#include "platform/inifile.h"
#include "platform/xml.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Times the text and storage layers by themselves: Windows-1251 conversion, INI access, documents
// in SQLite, and XML parsing and writing. This function repeats a pattern of Cyrillic, digits and
// markup and cuts it to the exact length the conversion benchmarks ask for, while the store and
// XML benchmarks use schemaText. Each INI or store benchmark constructs its own fixture before the
// loop, so no files are shared between them and the setup is not timed.
QString sampleText(int size)
{
    const QString pattern = u"Каталог товаров Ёё 12345 <Field>Name</Field> "_s;
    QString s;
    while (s.size() < size)
        s += pattern;
    return s.left(size);
}

// A "table.xml" of some 40 fields, a few kilobytes like the real ones.
QString schemaText()
{
    QDomDocument doc;
    QDomElement root = xml::child(doc, u"Table"_s);
    xml::setChildText(root, u"General/Disabled"_s, u"False"_s);
    QDomElement fields = xml::child(root, u"Fields"_s);
    for (int i = 0; i < 40; ++i) {
        QDomElement f = doc.createElement(u"Field"_s);
        fields.appendChild(f);
        xml::setChildText(f, u"Name"_s, u"tblCurrent"_s + QString::number(i));
        xml::setChildText(f, u"Caption"_s, u"Колонка "_s + QString::number(i));
        xml::setChildText(f, u"Type"_s, u"varchar"_s);
        xml::setChildText(f, u"Visible"_s, u"True"_s);
    }
    return xml::toText(doc);
}

void BM_Cp1251Encode(benchmark::State &state)
{
    const QString text = sampleText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cp1251::fromUnicodeXml(text));
    // Windows-1251 takes one byte per character, so the text length also serves as the byte count.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Cp1251Encode)->Arg(4096)->Arg(1 << 20);

void BM_Cp1251Decode(benchmark::State &state)
{
    // Encoding happens once here, so the loop times only the way back to Unicode.
    const QByteArray bytes = cp1251::fromUnicode(sampleText(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(cp1251::toUnicode(bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Cp1251Decode)->Arg(4096)->Arg(1 << 20);

// A settings file with eight keys in one section. The directory must stay declared before ini,
// whose path is taken from it during member initialisation.
struct IniFixture
{
    QTemporaryDir dir;
    IniFile ini{dir.filePath(u"module.ini"_s)};
    IniFixture()
    {
        const char *keys[] = {"WorkDir",    "OrdersDir",   "1CFile",
                              "DBAge",      "ImageEditor", "ShowDescriptionFirst",
                              "LastDBPath", "TableStyle"};
        for (const char *k : keys)
            ini.writeString(u"MAIN"_s, QString::fromLatin1(k), u"D:\\Каталоги\\Рабочий\\"_s);
    }
};

void BM_IniRead(benchmark::State &state)
{
    IniFixture f;
    // Asks for the key written last by the fixture, spelled here in lower case instead of as
    // TableStyle.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ini.readString(u"MAIN"_s, u"tablestyle"_s));
}
BENCHMARK(BM_IniRead);

void BM_IniWrite(benchmark::State &state)
{
    IniFixture f;
    int i = 0;
    // The counter makes each value differ from the one before, so no write repeats what is already
    // stored.
    for (auto _ : state)
        f.ini.writeString(u"MAIN"_s, u"LastDBPath"_s, QString::number(++i));
}
BENCHMARK(BM_IniWrite);

// A database of 21 documents of equal content, so a lookup has other names to pass over. The
// members depend on each other in order: the file needs dir, and store holds the address of db.
struct StoreFixture
{
    QTemporaryDir dir;
    SQLite::Database db{dir.filePath(u"database.edb"_s).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    DocumentStore store{&db};
    QString schema = schemaText();
    StoreFixture()
    {
        // The documents table has to exist before the first write.
        DocumentStore::ensureTable(db);
        for (int i = 0; i < 20; ++i)
            store.write(u"wizard"_s + QString::number(i) + u".xml"_s, schema);
        store.write(u"table.xml"_s, schema);
    }
};

void BM_DocumentRead(benchmark::State &state)
{
    StoreFixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store.read(u"TABLE.XML"_s));
    // Counted as UTF-8, where a Cyrillic letter takes two bytes, so the figure exceeds the
    // character count.
    state.SetBytesProcessed(state.iterations() * f.schema.toUtf8().size());
}
BENCHMARK(BM_DocumentRead);

void BM_DocumentWrite(benchmark::State &state)
{
    StoreFixture f;
    // The same name and text are written every time, with no transaction opened around the loop.
    for (auto _ : state)
        f.store.write(u"table.xml"_s, f.schema);
}
BENCHMARK(BM_DocumentWrite);

// A catalog parameter read as the program does it: read the document, parse, take one text.
void BM_ParameterRead(benchmark::State &state)
{
    StoreFixture f;
    for (auto _ : state) {
        // The wanted text stands near the start, yet QDom builds the whole tree first, so the cost
        // grows with the document.
        const QDomDocument doc = xml::parse(f.store.read(u"table.xml"_s));
        benchmark::DoNotOptimize(xml::childText(doc.documentElement(), u"General/Disabled"_s));
    }
}
BENCHMARK(BM_ParameterRead);

void BM_XmlToBytes(benchmark::State &state)
{
    // Parsed once outside the loop, which leaves only the writing of the tree in the time.
    const QDomDocument doc = xml::parse(schemaText());
    for (auto _ : state)
        benchmark::DoNotOptimize(xml::toBytes(doc));
}
BENCHMARK(BM_XmlToBytes);

} // namespace

BENCHMARK_MAIN();
