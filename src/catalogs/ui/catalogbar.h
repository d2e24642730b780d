#pragma once
// The catalog pickers of the main window's bar: the combo box "Каталоги :" (dxBarDB, 180 wide,
// up to 30 items, hint "Каталог") and the rename menu "Переименовать" (one 200-wide edit field per
// catalog). Both work on the catalog list; the main window owns the widgets and runs
// actionDBBarCreateSelect when they report a change.

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vellumix {

class CatalogTree;
class MessageSink;

class CatalogComboBinder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogComboBinder)

public:
    // Configures the combo box (width, item count, hint) and reacts to the user's picks.
    CatalogComboBinder(QComboBox *combo, CatalogTree *catalogs, QObject *parent = nullptr);

    // The combo part of actionDBBarCreateSelect: the Name of every catalog in order, the first
    // item equal to catalogName (letter case ignored) selected. Emits no pick.
    void fill(const QString &catalogName, const QString &catalogId);

    QComboBox *combo() const { return m_combo; }

Q_SIGNALS:
    // The catalog with this ID was asked to open; the main window runs actionDBBarCreateSelect.
    void picked(int id);

private:
    void activated(int index);

    QPointer<QComboBox> m_combo;
    CatalogTree *m_catalogs;
    QString m_catalogId;
};

class CatalogRenameMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogRenameMenu)

public:
    // Rebuilds the menu each time it opens (dxBarDBRenamePopup).
    CatalogRenameMenu(QMenu *menu, CatalogTree *catalogs, MessageSink &messages, QObject *parent = nullptr);

    void rebuild();
    QMenu *menu() const { return m_menu; }
    QList<QLineEdit *> fields() const;

Q_SIGNALS:
    // A catalog got a new display name and the list was rebuilt; the main window runs
    // actionDBBarCreateSelect.
    void renamed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit(QLineEdit *field);

    QPointer<QMenu> m_menu;
    CatalogTree *m_catalogs;
    MessageSink &m_messages;
    QString m_renameOldText;
};

} // namespace vellumix
