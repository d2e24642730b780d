#pragma once
// How the texts of a field entry and of the catalog parameters are read: booleans in every form
// the documents carry ("-1", "0", any integer, "True"/"False" in any letter case), the one exact
// "True" of "Disabled", integers, and the cell alignment.

#include <QString>
#include <QStringView>
#include <Qt>

#include <optional>

namespace vellumix::schemavalues {

// "-1"/"0", any other integer (non-zero is true) or "True"/"False" in any letter case,
// surrounding blanks ignored. nullopt for anything else, the empty text included.
std::optional<bool> parseBoolean(QStringView text);
// As parseBoolean, but other text is a ConversionError naming the text.
bool toBoolean(const QString &text);
// The form the program writes: "-1" for true, "0" for false.
QString booleanText(bool value);
// "True" / "False", the form of the parameters that are compared with exact words.
QString trueFalseText(bool value);

// "Disabled" alone is true only for the exact text "True".
bool isExactTrue(const QString &text);

// A decimal integer with optional sign, surrounding blanks ignored.
std::optional<int> parseInteger(QStringView text);
// As parseInteger, but other text is a ConversionError naming the text.
int toInteger(const QString &text);

enum class CellAlignment
{
    Left,
    Center,
    Right
};
// "Center" and "Right" as written; anything else, or no text, is left.
CellAlignment alignmentFromText(const QString &text);
QString alignmentText(CellAlignment alignment);       // "Left", "Center", "Right"
Qt::Alignment toQtAlignment(CellAlignment alignment); // horizontal flag with AlignVCenter

} // namespace vellumix::schemavalues
