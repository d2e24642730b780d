// The combo box and the rename menu of the catalog bar.

#include "catalogs/ui/catalogbar.h"

#include "catalogs/catalogtree.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Connects two controls of the bar to the catalog tree, which owns the list of catalogs. The combo
// binder fills its box from barSelection and offers a user's pick to pickFromCombo, announcing it
// only if accepted. The rename menu makes one edit field per catalog each time it opens, notes the
// text of the field that gains focus, and passes a changed name to renameAt. Positions count from
// 0, while the catalog number announced by picked counts from 1.
constexpr int kComboWidth = 180;
constexpr int kComboItems = 30;
constexpr int kRenameWidth = 200;
const char *const kPositionProperty = "catalogPosition";

} // namespace

CatalogComboBinder::CatalogComboBinder(QComboBox *combo, CatalogTree *catalogs, QObject *parent)
    : QObject(parent), m_combo(combo), m_catalogs(catalogs)
{
    combo->setObjectName(u"dxBarDB"_s);
    combo->setFixedWidth(kComboWidth);
    combo->setMaxVisibleItems(kComboItems);
    combo->setToolTip(u"Каталог"_s);
    combo->setStatusTip(u"Каталог"_s);
    combo->setEditable(false);
    combo->setIconSize(QSize(0, 0));
    // activated comes from a choice by the user, not from setCurrentIndex, so fill does not set
    // off a pick.
    connect(combo, &QComboBox::activated, this, &CatalogComboBinder::activated);
}

void CatalogComboBinder::fill(const QString &catalogName, const QString &catalogId)
{
    // Kept even when there is no combo box to fill; activated later hands it to pickFromCombo.
    m_catalogId = catalogId;
    if (!m_combo)
        return;
    const CatalogTree::BarSelection s = m_catalogs->barSelection(catalogName, catalogId);
    // clear, addItems and setCurrentIndex would each report index changes of a half-filled list;
    // the blocker keeps them from listeners.
    const QSignalBlocker block(m_combo.data());
    m_combo->clear();
    m_combo->addItems(s.items);
    m_combo->setCurrentIndex(s.comboIndex);
}

void CatalogComboBinder::activated(int index)
{
    if (m_catalogs->pickFromCombo(index, m_catalogId)) {
        // Entry 0 of the box is catalog "1". After a refused pick the ID stays as it was.
        m_catalogId = QString::number(index + 1);
        Q_EMIT picked(index + 1);
    }
}

CatalogRenameMenu::CatalogRenameMenu(QMenu *menu, CatalogTree *catalogs, MessageSink &messages,
                                     QObject *parent)
    : QObject(parent), m_menu(menu), m_catalogs(catalogs), m_messages(messages)
{
    menu->setTitle(u"Переименовать"_s);
    menu->setToolTip(u"Переименовать каталог"_s);
    menu->menuAction()->setToolTip(u"Переименовать каталог"_s);
    menu->menuAction()->setStatusTip(u"Переименовать каталог"_s);
    menu->setToolTipsVisible(true);
    connect(menu, &QMenu::aboutToShow, this, &CatalogRenameMenu::rebuild);
}

void CatalogRenameMenu::rebuild()
{
    if (!m_menu)
        return;
    // Clearing deletes the menu's own actions and with them their edit fields, so a pointer
    // obtained from fields must not be kept past this call.
    m_menu->clear();
    m_renameOldText.clear();
    const QList<CatalogEntry> &entries = m_catalogs->entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto *action = new QWidgetAction(m_menu);
        auto *field = new QLineEdit(entries[i].name);
        field->setFixedWidth(kRenameWidth);
        // The position in the list as it is now; commit reads it back to tell renameAt which
        // catalog is meant.
        field->setProperty(kPositionProperty, int(i));
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, [this, field] { commit(field); });
        // The action takes ownership of the field, which therefore needs no parent of its own.
        action->setDefaultWidget(field);
        m_menu->addAction(action);
    }
}

QList<QLineEdit *> CatalogRenameMenu::fields() const
{
    QList<QLineEdit *> out;
    if (!m_menu)
        return out;
    // The fields are gathered from the menu itself, so there is no second list to keep in step
    // with rebuild.
    for (QAction *a : m_menu->actions()) {
        if (auto *wa = qobject_cast<QWidgetAction *>(a)) {
            if (auto *field = qobject_cast<QLineEdit *>(wa->defaultWidget()))
                out.append(field);
        }
    }
    return out;
}

bool CatalogRenameMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *field = qobject_cast<QLineEdit *>(watched)) {
            // While one name is edited the others stay as they are.
            for (QLineEdit *other : fields())
                other->setEnabled(other == field);
            // commit compares against this text, so entering a field and leaving it unchanged
            // renames nothing.
            m_renameOldText = field->text();
        }
    }
    // The event is only observed: the field still has to receive its focus.
    return QObject::eventFilter(watched, event);
}

void CatalogRenameMenu::commit(QLineEdit *field)
{
    const QString text = field->text();
    if (text == m_renameOldText || !field->isEnabled())
        return;
    const int position = field->property(kPositionProperty).toInt();
    // editingFinished can come twice, on Enter and again when the closing menu takes the focus
    // away. With the new text noted first, the second call finds no change and returns.
    m_renameOldText = text;
    // Close the bar menus first: the rename rebuilds the list (and this menu with it).
    for (QWidget *w = m_menu; w; w = w->parentWidget()) {
        // The walk goes up through the parents, so the menus that contain this one close as well.
        if (auto *menu = qobject_cast<QMenu *>(w))
            menu->close();
    }
    // Errors of a rename are dropped: the name stays as it was.
    if (m_catalogs->renameAt(position, text, m_messages))
        Q_EMIT renamed();
}

} // namespace vellumix
