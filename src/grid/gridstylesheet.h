#pragma once
// Style sheets: a caption and, for each of the 16 parts of a banded view, an optional style
// (background, text colour, font). The INI text form holds exactly one sheet, so a catalog can
// keep its sheet as one text. The predefined sheets are the list offered in the style dialog.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vellumix {

enum class GridStyleRole
{
    Background,
    Content,
    ContentEven,
    ContentOdd,
    Inactive,
    IncSearch,
    Selection,
    FilterBox,
    Footer,
    Group,
    GroupByBox,
    Header,
    Indicator,
    Preview,
    BandBackground,
    BandHeader,
};
constexpr int gridStyleRoleCount = 16;
QString gridStyleRoleName(GridStyleRole role);
std::optional<GridStyleRole> gridStyleRoleFromName(const QString &name);

struct GridStyle
{
    QColor color;     // background; invalid = not set
    QColor textColor; // invalid = not set
    std::optional<QFont> font;

    bool isEmpty() const { return !color.isValid() && !textColor.isValid() && !font; }
    bool operator==(const GridStyle &o) const
    {
        return color == o.color && textColor == o.textColor && font == o.font;
    }
};

class GridStyleSheet final
{
public:
    GridStyleSheet() = default;
    explicit GridStyleSheet(QString caption) : m_caption(std::move(caption)) {}

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    const GridStyle &style(GridStyleRole role) const { return m_styles[size_t(role)]; }
    void setStyle(GridStyleRole role, const GridStyle &style) { m_styles[size_t(role)] = style; }
    bool hasStyle(GridStyleRole role) const { return !style(role).isEmpty(); }

    QString toIniText() const;
    // Reads the first sheet of an INI text; nullopt when the text holds no sheet.
    static std::optional<GridStyleSheet> fromIniText(const QString &text);
    // Every sheet of a text written with several sheets ([Sheet1], [Sheet1.Content], ...);
    // a single-sheet text gives one.
    static QList<GridStyleSheet> listFromIniText(const QString &text);
    static QString listToIniText(const QList<GridStyleSheet> &sheets);

    // The built-in sheets, in the order of the style dialog.
    static QList<GridStyleSheet> predefined();
    static QStringList predefinedCaptions();

    bool operator==(const GridStyleSheet &o) const
    {
        return m_caption == o.m_caption && m_styles == o.m_styles;
    }

private:
    QString m_caption;
    std::array<GridStyle, gridStyleRoleCount> m_styles;
};

} // namespace vellumix
