// The database field behind each column type.

#include "schema/columnstorage.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Pins the mapping from a column type to the database field that holds it. Each row of
// storage_data names a type with the expected kind and size, and storage builds a definition
// through columntypes::fieldDef and compares it, the name included. Enums pass through the table
// as int and are cast back.
class TestColumnStorage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storage_data();
    void storage();
};

void TestColumnStorage::storage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::newRow("varchar") << int(ColumnType::Varchar) << int(FieldKind::Text) << 512;
    QTest::newRow("Integer is floating point") << int(ColumnType::Integer) << int(FieldKind::Float) << 0;
    QTest::newRow("money") << int(ColumnType::Money) << int(FieldKind::Float) << 0;
    QTest::newRow("date") << int(ColumnType::Date) << int(FieldKind::Date) << 0;
    QTest::newRow("bool") << int(ColumnType::Bool) << int(FieldKind::Bool) << 0;
    // The picture column itself is a text field of size 512, like varchar, combo and plain; the
    // kinds other than Text expect size 0.
    QTest::newRow("image key") << int(ColumnType::Image) << int(FieldKind::Text) << 512;
    QTest::newRow("combo") << int(ColumnType::Combo) << int(FieldKind::Text) << 512;
    QTest::newRow("plain") << int(ColumnType::Plain) << int(FieldKind::Text) << 512;
}

void TestColumnStorage::storage()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, size);
    const FieldDef def = columntypes::fieldDef(u"tblCurrent7"_s, ColumnType(type));
    QCOMPARE(def.name, u"tblCurrent7"_s);
    QCOMPARE(int(def.kind), kind);
    QCOMPARE(def.size, size);
}

QTEST_GUILESS_MAIN(TestColumnStorage)
#include "tst_columnstorage.moc"
