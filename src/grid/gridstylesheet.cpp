// Style sheet INI form and the built-in palette.
#include "gridstylesheet.h"

#include "gridlayout.h"

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Converts grid style sheets to and from INI text and builds the predefined sheets from a colour
// table. Both directions go through a GridLayout: writeSheet stores the caption in a section named
// by a prefix and each styled role in a section named prefix.Role, and readSheet looks up the same
// names. The predefined sheets come from fromPalette, which spreads a few base colours over the
// roles. The names here are indexed by GridStyleRole, so their order must follow that enum, and a
// changed name would no longer find its section in text already stored.
const char *const roleNames[gridStyleRoleCount] = {"Background", "Content",   "ContentEven",    "ContentOdd",
                                                   "Inactive",   "IncSearch", "Selection",      "FilterBox",
                                                   "Footer",     "Group",     "GroupByBox",     "Header",
                                                   "Indicator",  "Preview",   "BandBackground", "BandHeader"};

// Writes only what is set, so an absent key means "not set" when read back. With prefix
// "StyleSheet", a header colour lands in section [StyleSheet.Header] as Color=#D6E4F5.
void writeSheet(GridLayout &layout, const GridStyleSheet &sheet, const QString &prefix)
{
    // Written even when the caption is empty, because listFromIniText recognises a sheet by this
    // key.
    layout.setValue(prefix, u"Caption"_s, sheet.caption());
    for (int r = 0; r < gridStyleRoleCount; ++r) {
        const GridStyle &st = sheet.style(GridStyleRole(r));
        if (st.isEmpty())
            continue;
        const QString sec = prefix + u'.' + QString::fromLatin1(roleNames[r]);
        // HexRgb holds red, green and blue alone, so an alpha value is not stored.
        if (st.color.isValid())
            layout.setValue(sec, u"Color"_s, st.color.name(QColor::HexRgb).toUpper());
        if (st.textColor.isValid())
            layout.setValue(sec, u"TextColor"_s, st.textColor.name(QColor::HexRgb).toUpper());
        if (st.font)
            layout.setValue(sec, u"Font"_s, st.font->toString());
    }
}

// The counterpart of writeSheet. Roles without a section are left as the new sheet has them, and a
// colour or font that can't be parsed stays unset without affecting the rest of the style.
GridStyleSheet readSheet(const GridLayout &layout, const QString &prefix)
{
    GridStyleSheet sheet(layout.value(prefix, u"Caption"_s));
    for (int r = 0; r < gridStyleRoleCount; ++r) {
        const GridLayout::Section *sec = layout.find(prefix + u'.' + QString::fromLatin1(roleNames[r]));
        if (!sec)
            continue;
        GridStyle st;
        // A missing key gives an empty string, and QColor makes an invalid colour of that, so one
        // test covers both missing and malformed colours.
        const QColor c(sec->value(u"Color"_s));
        if (c.isValid())
            st.color = c;
        const QColor t(sec->value(u"TextColor"_s));
        if (t.isValid())
            st.textColor = t;
        const QString f = sec->value(u"Font"_s);
        if (!f.isEmpty()) {
            QFont font;
            // The font is taken over only if parsing succeeds, so a broken text doesn't turn into
            // a default font.
            if (font.fromString(f))
                st.font = font;
        }
        sheet.setStyle(GridStyleRole(r), st);
    }
    return sheet;
}

// Base colours for one predefined sheet. The table rows are filled by position, so a new or moved
// field means changing every row in the same way.
struct Palette
{
    const char *caption;
    // Also colours the inactive, filter box and footer roles and, slightly darkened, the group-by
    // box.
    const char *header; // header, band header, indicator
    const char *headerText;
    const char *content;
    const char *contentOdd; // 0 = same as content
    const char *text;
    const char *selection;
    const char *selectionText;
    const char *group;
    const char *background;
    // Adds an 11 point font, bold for group rows, headers and band headers. Without it no font is
    // set at all.
    bool large;
};

// Colours chosen per name; "(large)" variants use a bigger font.
const Palette palettes[] = {
    {"DevExpress", "#D6E4F5", "#1F3A5F", "#FFFFFF", "#F3F7FC", "#000000", "#3D7BC4", "#FFFFFF", "#E8EFF8",
     "#FFFFFF", false},
    {"UserFormat1", "#E0E0E0", "#000000", "#FFFFFF", "#F5F5F5", "#000000", "#316AC5", "#FFFFFF", "#EBEBEB",
     "#FFFFFF", false},
    {"UserFormat2", "#C9D9C0", "#22331A", "#FBFFF7", "#EEF6E8", "#1B2A14", "#5E8C4A", "#FFFFFF", "#DDE9D5",
     "#FBFFF7", false},
    {"UserFormat3", "#F2D8B5", "#4A2E0C", "#FFFDF8", "#FBF1E2", "#33220A", "#B7742A", "#FFFFFF", "#F6E6CF",
     "#FFFDF8", false},
    {"UserFormat4", "#C7C3E6", "#25204F", "#FCFBFF", "#EFEDFA", "#1D1940", "#5B52B3", "#FFFFFF", "#DEDBF2",
     "#FCFBFF", false},
    {"Brick", "#B5533C", "#FFFFFF", "#F8EDE8", "#EFDCD3", "#3A140B", "#7E2A17", "#FFFFFF", "#E3C3B6",
     "#F8EDE8", false},
    {"Desert", "#D8C49A", "#3F3319", "#FAF5EA", "#F1E8D4", "#3F3319", "#A08348", "#FFFFFF", "#E9DCC0",
     "#FAF5EA", false},
    {"Eggplant", "#5E3A6E", "#FFFFFF", "#F4EEF6", "#E9DEEE", "#2B1533", "#7D4E93", "#FFFFFF", "#D9C6E1",
     "#F4EEF6", false},
    {"Lilac", "#C8B6DD", "#2F2140", "#FBF8FE", "#F1EBF8", "#2F2140", "#8A6BB0", "#FFFFFF", "#E2D7EF",
     "#FBF8FE", false},
    {"Maple", "#CF9A5C", "#3B2106", "#FFF8EF", "#F7EADA", "#3B2106", "#A45F1C", "#FFFFFF", "#EDD4B6",
     "#FFF8EF", false},
    {"Marine (high color)", "#5B8FB9", "#FFFFFF", "#EEF5FB", "#DDEAF5", "#0C2A43", "#1F5F92", "#FFFFFF",
     "#C5DBEC", "#EEF5FB", false},
    {"Plum (high color)", "#8E4C78", "#FFFFFF", "#F8EFF5", "#EFDDE9", "#3A1430", "#6C2F58", "#FFFFFF",
     "#E2C5D8", "#F8EFF5", false},
    {"Pumpkin (large)", "#E08A2E", "#FFFFFF", "#FFF5EA", "#FCE7D0", "#402000", "#B35F0B", "#FFFFFF",
     "#F6D4AE", "#FFF5EA", true},
    {"Rainy Day", "#8EA3B5", "#FFFFFF", "#F3F6F8", "#E5EBF0", "#1F2C36", "#4E6A80", "#FFFFFF", "#D0DAE2",
     "#F3F6F8", false},
    {"Red, White, and Blue (VGA)", "#000080", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#000000", "#FF0000",
     "#FFFFFF", "#C0C0C0", "#FFFFFF", false},
    {"Rose", "#E7A9B8", "#4A1423", "#FFF7F9", "#FCE9EE", "#4A1423", "#C25572", "#FFFFFF", "#F5D2DB",
     "#FFF7F9", false},
    {"Rose (large)", "#E7A9B8", "#4A1423", "#FFF7F9", "#FCE9EE", "#4A1423", "#C25572", "#FFFFFF", "#F5D2DB",
     "#FFF7F9", true},
    {"Slate", "#6F7B86", "#FFFFFF", "#F2F4F5", "#E4E8EB", "#1E252B", "#44515C", "#FFFFFF", "#CCD3D9",
     "#F2F4F5", false},
    {"Spruce", "#4F7F6A", "#FFFFFF", "#EFF6F2", "#DEEDE5", "#132A1F", "#2F5E49", "#FFFFFF", "#C7DED2",
     "#EFF6F2", false},
    {"Storm (VGA)", "#808080", "#FFFFFF", "#C0C0C0", "#C0C0C0", "#000000", "#000080", "#FFFFFF", "#A0A0A0",
     "#C0C0C0", false},
    {"Teal (VGA)", "#008080", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#000000", "#000080", "#FFFFFF", "#C0C0C0",
     "#FFFFFF", false},
    {"Wheat", "#E3CF9E", "#3D3010", "#FFFCF3", "#F8F0DC", "#3D3010", "#B0913E", "#FFFFFF", "#EFE1BC",
     "#FFFCF3", false},
    {"Windows Classic", "#D4D0C8", "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#0A246A", "#FFFFFF",
     "#D4D0C8", "#FFFFFF", false},
    {"Windows Classic (large)", "#D4D0C8", "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#0A246A", "#FFFFFF",
     "#D4D0C8", "#FFFFFF", true},
    {"Windows Standard", "#ECE9D8", "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#316AC5", "#FFFFFF",
     "#ECE9D8", "#FFFFFF", false},
    {"Windows Standard (large)", "#ECE9D8", "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#316AC5", "#FFFFFF",
     "#ECE9D8", "#FFFFFF", true},
    {"High Contrast #1", "#000000", "#FFFF00", "#000000", "#000000", "#FFFF00", "#00FFFF", "#000000",
     "#202020", "#000000", false},
    {"High Contrast #1 (large)", "#000000", "#FFFF00", "#000000", "#000000", "#FFFF00", "#00FFFF", "#000000",
     "#202020", "#000000", true},
    {"High Contrast #2", "#000000", "#00FF00", "#000000", "#000000", "#00FF00", "#FF00FF", "#000000",
     "#202020", "#000000", false},
    {"High Contrast #2 (large)", "#000000", "#00FF00", "#000000", "#000000", "#00FF00", "#FF00FF", "#000000",
     "#202020", "#000000", true},
    {"High Contrast Black", "#000000", "#FFFFFF", "#000000", "#000000", "#FFFFFF", "#800080", "#FFFFFF",
     "#202020", "#000000", false},
    {"High Contrast Black (large)", "#000000", "#FFFFFF", "#000000", "#000000", "#FFFFFF", "#800080",
     "#FFFFFF", "#202020", "#000000", true},
    {"High Contrast White", "#FFFFFF", "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#000000", "#FFFFFF",
     "#E0E0E0", "#FFFFFF", false},
    {"High Contrast White (large)", "#FFFFFF", "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#000000",
     "#FFFFFF", "#E0E0E0", "#FFFFFF", true},
};

// Turns one table row into a full sheet by giving every role a style. Roles with the same look
// share a colour, so changing one table entry can recolour several parts of the grid.
GridStyleSheet fromPalette(const Palette &p)
{
    GridStyleSheet s(QString::fromUtf8(p.caption));
    const QColor header(QLatin1String(p.header));
    const QColor headerText(QLatin1String(p.headerText));
    const QColor content(QLatin1String(p.content));
    const QColor odd(QLatin1String(p.contentOdd));
    const QColor text(QLatin1String(p.text));
    // Both stay empty for palettes that are not large, and writeSheet then writes no Font key.
    std::optional<QFont> font;
    std::optional<QFont> bold;
    if (p.large) {
        QFont f(u"DejaVu Sans"_s, 11);
        font = f;
        // font already holds its own copy, so making f bold here changes only the second font.
        f.setBold(true);
        bold = f;
    }
    s.setStyle(GridStyleRole::Background, {QColor(QLatin1String(p.background)), text, font});
    s.setStyle(GridStyleRole::Content, {content, text, font});
    s.setStyle(GridStyleRole::ContentEven, {content, text, font});
    s.setStyle(GridStyleRole::ContentOdd, {odd, text, font});
    s.setStyle(GridStyleRole::Inactive, {header, headerText, font});
    // The search highlight is the same in every palette and doesn't come from the table.
    s.setStyle(GridStyleRole::IncSearch, {QColor(u"#FFE27A"_s), QColor(Qt::black), font});
    s.setStyle(GridStyleRole::Selection,
               {QColor(QLatin1String(p.selection)), QColor(QLatin1String(p.selectionText)), font});
    s.setStyle(GridStyleRole::FilterBox, {header, headerText, font});
    s.setStyle(GridStyleRole::Footer, {header, headerText, font});
    s.setStyle(GridStyleRole::Group, {QColor(QLatin1String(p.group)), text, bold});
    // darker(108) divides the brightness by 1.08, so a grey of 128 drops to about 118. rgb() cuts
    // the result to eight bits per channel, the precision of the INI text, so the colour is the
    // same after writing and reading.
    s.setStyle(GridStyleRole::GroupByBox, {QColor(header.darker(108).rgb()), headerText, font});
    s.setStyle(GridStyleRole::Header, {header, headerText, bold ? bold : font});
    // Gets no font even in the large variants.
    s.setStyle(GridStyleRole::Indicator, {header, headerText, {}});
    // lighter(150) multiplies the brightness by 1.5: the text colour #402000 goes from 64 to 96.
    s.setStyle(GridStyleRole::Preview, {content, QColor(text.lighter(150).rgb()), font});
    s.setStyle(GridStyleRole::BandBackground, {header, headerText, font});
    s.setStyle(GridStyleRole::BandHeader, {QColor(header.darker(104).rgb()), headerText, bold ? bold : font});
    return s;
}

} // namespace

// The role is used as an index without a check, so it must be a real role below
// gridStyleRoleCount.
QString gridStyleRoleName(GridStyleRole role)
{
    return QString::fromLatin1(roleNames[int(role)]);
}

// Ignores letter case, so "header" finds Header; an unknown name gives nullopt, not a default
// role.
std::optional<GridStyleRole> gridStyleRoleFromName(const QString &name)
{
    for (int r = 0; r < gridStyleRoleCount; ++r) {
        if (name.compare(QLatin1String(roleNames[r]), Qt::CaseInsensitive) == 0)
            return GridStyleRole(r);
    }
    return std::nullopt;
}

// Uses the same section name as listToIniText does for a single sheet, so both give the same text
// for it.
QString GridStyleSheet::toIniText() const
{
    GridLayout layout;
    writeSheet(layout, *this, u"StyleSheet"_s);
    return layout.toIniText();
}

// Takes the first sheet in the text and ignores others. The result is empty when no section
// qualifies as a sheet.
std::optional<GridStyleSheet> GridStyleSheet::fromIniText(const QString &text)
{
    const QList<GridStyleSheet> all = listFromIniText(text);
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

// Sheets come out in the order their sections first appear. [StyleSheet] with a Caption starts a
// sheet, while [StyleSheet.Header] is passed over here and read by readSheet through the prefix.
// Without its Caption a sheet is left out together with its roles.
QList<GridStyleSheet> GridStyleSheet::listFromIniText(const QString &text)
{
    const GridLayout layout = GridLayout::fromIniText(text);
    QList<GridStyleSheet> out;
    for (const GridLayout::Section &s : layout.sections()) {
        // A sheet is a section without a dot holding its caption; its roles follow as Name.Role.
        if (s.name.contains(u'.') || !s.contains(u"Caption"_s))
            continue;
        out << readSheet(layout, s.name);
    }
    return out;
}

QString GridStyleSheet::listToIniText(const QList<GridStyleSheet> &sheets)
{
    GridLayout layout;
    // Each sheet needs its own prefix, or a later one would overwrite the values of the one
    // before. Two sheets become StyleSheet1 and StyleSheet2; a single one gets no number.
    for (int i = 0; i < sheets.size(); ++i)
        writeSheet(layout, sheets[i],
                   sheets.size() == 1 ? u"StyleSheet"_s : u"StyleSheet"_s + QString::number(i + 1));
    return layout.toIniText();
}

// Builds new sheets on each call, in table order, so a caller may change the result freely.
QList<GridStyleSheet> GridStyleSheet::predefined()
{
    QList<GridStyleSheet> out;
    for (const Palette &p : palettes)
        out << fromPalette(p);
    return out;
}

// Follows the same table order as predefined(), so an index into this list also fits that one, and
// no sheets have to be built just to show the names.
QStringList GridStyleSheet::predefinedCaptions()
{
    QStringList out;
    for (const Palette &p : palettes)
        out << QString::fromUtf8(p.caption);
    return out;
}

} // namespace vellumix
