// The benchmark catalog generator.

#include "benchdata.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellumix::bench {
namespace {

// Makes repeatable catalogs and record texts from a seeded Generator. Its constructor joins
// syllables into a vocabulary, and its drawing methods all advance one random engine, so an added
// or moved call changes everything drawn after it. writeCatalog() stores the drawn records in a
// new SQLite file and takes its queries from the descriptions it stored; randomTexts() only
// returns strings.
const QStringList kSyllables = {u"ка"_s, u"ра"_s, u"сто"_s, u"ло"_s, u"ми"_s,  u"ник"_s, u"ба"_s,  u"ше"_s,
                                u"ёл"_s, u"ту"_s, u"вер"_s, u"жи"_s, u"по"_s,  u"де"_s,  u"ри"_s,  u"ан"_s,
                                u"ус"_s, u"ко"_s, u"ре"_s,  u"на"_s, u"мо"_s,  u"ли"_s,  u"зе"_s,  u"гу"_s,
                                u"фа"_s, u"чи"_s, u"шо"_s,  u"ды"_s, u"пле"_s, u"стр"_s, u"вик"_s, u"ям"_s};
const QStringList kColours = {u"красный"_s,    u"синий"_s,   u"зелёный"_s, u"белый"_s,
                              u"чёрный"_s,     u"жёлтый"_s,  u"серый"_s,   u"бежевый"_s,
                              u"коричневый"_s, u"голубой"_s, u"розовый"_s, u"фиолетовый"_s};

class Generator
{
public:
    // Words are not checked for duplicates: 32 syllables give just 1,024 two-syllable
    // combinations, so a word can hold several places in the vocabulary and be drawn through each
    // of them.
    explicit Generator(unsigned seed) : m_rng(seed)
    {
        std::uniform_int_distribution<int> syllables(2, 4);
        std::uniform_int_distribution<int> pick(0, int(kSyllables.size()) - 1);
        while (m_vocabulary.size() < 20000) {
            QString word;
            const int n = syllables(m_rng);
            for (int i = 0; i < n; ++i)
                word += kSyllables.at(pick(m_rng));
            m_vocabulary.push_back(word);
        }
        // Zipf-like weights: a few words are very common, most are rare.
        std::vector<double> weights(m_vocabulary.size());
        // The first word weighs 1 and the tenth 1 / 10^0.9, about 0.126, so the first place is
        // drawn about eight times as often. The weights need not add up to 1;
        // discrete_distribution scales them.
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = 1.0 / std::pow(double(i + 1), 0.9);
        m_word = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    QString word()
    {
        QString w = m_vocabulary[size_t(m_word(m_rng))];
        // Of the four equally likely values, 0 gives capitals, 1 a capital first letter, and 2 and
        // 3 leave the word in lower case. A word has at least two syllables, so w[0] exists.
        const int form = m_case(m_rng);
        if (form == 0)
            w = w.toUpper();
        else if (form == 1)
            w[0] = w[0].toUpper();
        return w;
    }

    QString words(int n)
    {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << word();
        return list.join(u' ');
    }

    // The most frequent word of the vocabulary.
    QString topWord() const { return m_vocabulary.front(); }
    QString colour() { return kColours.at(m_colour(m_rng)); }
    // Rounds to one decimal, then adds a half: 123.44 becomes 123.4 and then 123.9.
    double price() { return std::round(m_price(m_rng) * 10.0) / 10.0 + 0.5; }
    std::mt19937 &rng() { return m_rng; }

private:
    std::mt19937 m_rng;
    std::vector<QString> m_vocabulary;
    std::discrete_distribution<int> m_word;
    std::uniform_int_distribution<int> m_case{0, 3};
    std::uniform_int_distribution<int> m_colour{0, int(kColours.size()) - 1};
    std::uniform_real_distribution<double> m_price{10.0, 10000.0};
};

} // namespace

// Needs at least one record, because the queries are picked from rows 0 to records - 1.
QList<BenchQuery> writeCatalog(const QString &folder, int records, unsigned seed)
{
    QDir().mkpath(folder + u"/Data"_s);
    const QString path = folder + u"/Data/database.edb"_s;
    // An old file would already hold tblCurrent, and CREATE TABLE would fail on it.
    QFile::remove(path);

    Generator gen(seed);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, GUID TEXT, Name TEXT, TS REAL, Description TEXT,"
        " Color TEXT, Wizard TEXT, Price REAL, CurrentID INTEGER)");
    std::vector<QString> descriptions;
    descriptions.reserve(size_t(records));
    {
        // One transaction for all rows spares a durable commit for each.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO tblCurrent VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)");
        for (int id = 1; id <= records; ++id) {
            const QString description = gen.words(6);
            insert.bind(1, id);
            // The ID fills the first group as eight hex digits, so 255 gives
            // {000000ff-0000-4000-8000-000000000000} and each record's GUID differs.
            insert.bind(2, QStringLiteral("{%1-0000-4000-8000-000000000000}")
                               .arg(qlonglong(id), 8, 16, QChar(u'0'))
                               .toStdString());
            insert.bind(3, gen.words(3).toStdString());
            insert.bind(4, 45000.0 + id / 1000.0);
            insert.bind(5, description.toStdString());
            insert.bind(6, gen.colour().toStdString());
            insert.bind(7, "Стандарт");
            insert.bind(8, gen.price());
            insert.exec();
            // The statement must be reset before it can be run again with the next record's
            // values.
            insert.reset();
            descriptions.push_back(description);
        }
        transaction.commit();
    }
    std::uniform_int_distribution<int> anyRecord(0, records - 1);
    // Generated words contain no spaces, so the split gives back the six words. The rare phrase is
    // the second to fourth of them, the pair below the first two of another draw.
    const QStringList rare = descriptions[size_t(anyRecord(gen.rng()))].split(u' ');
    const QStringList pair = descriptions[size_t(anyRecord(gen.rng()))].split(u' ');
    return {{u"rare-phrase"_s, rare.mid(1, 3).join(u' ')},
            {u"word-pair"_s, pair.mid(0, 2).join(u' ')},
            {u"common-word"_s, gen.topWord()},
            {u"no-match"_s, u"несуществующая фраза"_s}};
}

// Each text has the make of one record's indexed words: three, six, a colour and a price. A seed
// other than the catalog's builds another vocabulary, so re-indexing can bring in words the
// catalog lacks.
QStringList randomTexts(int count, unsigned seed)
{
    Generator gen(seed);
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << gen.words(3) + u' ' + gen.words(6) + u' ' + gen.colour() + u' ' +
                     QString::number(gen.price());
    return texts;
}

} // namespace vellumix::bench
