// Filter editor widget over a FilterNode tree.
#include "gridfiltereditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// A typed value from what the user wrote: numbers and ISO dates keep their type.
QVariant parseValue(const QString &text)
{
    // The order of attempts decides the type: "12" becomes an integer, "12.5" or "1e3" fails as an
    // integer and becomes a double, and "2024-03-05" fails both and becomes a date. Trying double
    // first would turn whole numbers into doubles too.
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    if (ok)
        return i;
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid())
        return date;
    // Text keeps its surrounding spaces; the trimmed copy serves only the number and date
    // attempts.
    return text;
}

// Writes dates in the ISO form that parseValue reads back, so a value shown in a field keeps its
// type when the condition is written again.
QString valueText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

} // namespace

GridFilterEditor::GridFilterEditor(QWidget *parent)
    : QWidget(parent), m_tree(new QTreeWidget(this)), m_activeBox(new QCheckBox(u"Фильтр включён"_s, this)),
      m_join(new QComboBox(this)), m_not(new QCheckBox(u"НЕ"_s, this)), m_column(new QComboBox(this)),
      m_op(new QComboBox(this)), m_value1(new QLineEdit(this)), m_value2(new QLineEdit(this)),
      m_text(new QLineEdit(this)), m_error(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_activeBox);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    layout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    auto *addCond = new QPushButton(u"Добавить условие"_s, this);
    auto *addGrp = new QPushButton(u"Добавить группу"_s, this);
    auto *remove = new QPushButton(u"Удалить"_s, this);
    auto *clear = new QPushButton(u"Очистить"_s, this);
    buttons->addWidget(addCond);
    buttons->addWidget(addGrp);
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    layout->addLayout(buttons);

    auto *form = new QFormLayout;
    // And must be item 0 and Or item 1, because showCurrent picks the item by index.
    m_join->addItem(u"И (все условия)"_s, int(FilterNode::Join::And));
    m_join->addItem(u"ИЛИ (любое условие)"_s, int(FilterNode::Join::Or));
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_join, 1);
    groupRow->addWidget(m_not);
    form->addRow(u"Группа:"_s, groupRow);
    // Items are added in operator order, so an item's index equals its operator number;
    // showCurrent relies on that when it selects by int(op).
    for (int i = 0; i < filterOperatorCount; ++i)
        m_op->addItem(filterOperatorCaption(FilterOperator(i)), i);
    form->addRow(u"Колонка:"_s, m_column);
    form->addRow(u"Операция:"_s, m_op);
    form->addRow(u"Значение:"_s, m_value1);
    form->addRow(u"и:"_s, m_value2);
    m_value1->setPlaceholderText(u"для списка — значения через ;"_s);
    layout->addLayout(form);
    layout->addWidget(new QLabel(u"Текст фильтра:"_s, this));
    layout->addWidget(m_text);
    m_error->setStyleSheet(u"color: #B00020"_s);
    layout->addWidget(m_error);

    // toggled also fires when refill sets the box from m_active; the m_updating guard keeps such a
    // refresh from being reported as a user's change.
    connect(m_activeBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_active = on;
        Q_EMIT filterChanged();
    });
    connect(addCond, &QPushButton::clicked, this, [this] {
        // A new condition starts on the first column offered, or with an empty column name when no
        // columns are loaded, and holds one empty string as its value.
        const QString col = m_column->count() > 0 ? m_column->itemData(0).toString() : QString();
        addCondition(col, FilterOperator::Equal, {QString()});
    });
    connect(addGrp, &QPushButton::clicked, this, [this] { addGroup(FilterNode::Join::Or); });
    connect(remove, &QPushButton::clicked, this, &GridFilterEditor::removeCurrent);
    // Replaces only the tree with an empty And group; the active flag keeps its state.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_root = FilterNode::group(FilterNode::Join::And);
        refill({});
        Q_EMIT filterChanged();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });
    // activated fires only on a user's choice, so showCurrent can set this box without writing
    // back. The negation box has only toggled here, which also fires from code, hence its guard.
    connect(m_join, &QComboBox::activated, this,
            [this] { setCurrentJoin(FilterNode::Join(m_join->currentData().toInt())); });
    connect(m_not, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            setCurrentNegated(on);
    });
    for (QComboBox *c : {m_column, m_op})
        connect(c, &QComboBox::activated, this, [this] { writeCurrentCondition(); });
    // editingFinished comes on Enter or loss of focus, so the tree is rebuilt once per entry
    // rather than at each keystroke.
    for (QLineEdit *e : {m_value1, m_value2})
        connect(e, &QLineEdit::editingFinished, this, [this] { writeCurrentCondition(); });
    connect(m_text, &QLineEdit::editingFinished, this, [this] { applyText(m_text->text()); });
    refill({});
}

// Reloads the column choices, showing the caption (or the field name without one) and storing the
// column name, which is what conditions refer to. The tree is then rebuilt on the same node, since
// its captions come from the view. No filterChanged, as the filter itself is unchanged.
void GridFilterEditor::setView(BandedView *view)
{
    m_view = view;
    m_column->clear();
    if (view) {
        for (const GridColumn *c : view->columns())
            m_column->addItem(c->caption().isEmpty() ? c->fieldName() : c->caption(), c->name());
    }
    refill(currentPath());
}

// Loads a copy of the tree and the flag and selects the root. It emits nothing, so an owner can
// call it without getting its own filter back as an edit.
void GridFilterEditor::setFilter(const GridFilter &filter)
{
    m_root = filter.root();
    m_active = filter.isActive();
    refill({});
}

GridFilter GridFilterEditor::filter() const
{
    GridFilter f;
    f.setRoot(m_root);
    f.setActive(m_active);
    return f;
}

// Follows child indexes down from the root: {1, 2} is the third child of the root's second child,
// and an empty path is the root itself. Returns null for an index out of range. The pointer goes
// into the children lists, so it must not be kept across a change to them.
FilterNode *GridFilterEditor::nodeAt(const QList<int> &path)
{
    FilterNode *n = &m_root;
    for (int i : path) {
        if (i < 0 || i >= n->children.size())
            return nullptr;
        n = &n->children[i];
    }
    return n;
}

// Reads the path that refill stored on the item. An empty result means either the root or no
// current item.
QList<int> GridFilterEditor::currentPath() const
{
    QList<int> path;
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return path;
    for (const QVariant &v : item->data(0, Qt::UserRole).toList())
        path << v.toInt();
    return path;
}

// Searches the items for the one whose stored path equals the wanted one. Paths are unique, so the
// visiting order does not matter; without a match the current item stays as it was.
void GridFilterEditor::setCurrentPath(const QList<int> &path)
{
    QVariantList want;
    for (int i : path)
        want << i;
    QList<QTreeWidgetItem *> stack{m_tree->topLevelItem(0)};
    while (!stack.isEmpty()) {
        QTreeWidgetItem *it = stack.takeLast();
        if (!it)
            continue;
        if (it->data(0, Qt::UserRole).toList() == want) {
            m_tree->setCurrentItem(it);
            return;
        }
        for (int i = 0; i < it->childCount(); ++i)
            stack << it->child(i);
    }
}

// Finds the group that an added node goes into: the current group itself, or the parent of a
// current condition. With condition {1, 0} current, it returns the node at {1} and sets groupPath
// to {1}. The root is the fallback, so the result is never null.
FilterNode *GridFilterEditor::currentGroup(QList<int> *groupPath)
{
    QList<int> path = currentPath();
    FilterNode *n = nodeAt(path);
    if (!n || n->kind == FilterNode::Kind::Condition) {
        if (!path.isEmpty())
            path.removeLast();
        n = nodeAt(path);
    }
    if (!n) {
        path.clear();
        n = &m_root;
    }
    *groupPath = path;
    return n;
}

void GridFilterEditor::addCondition(const QString &column, FilterOperator op, const QVariantList &values)
{
    QList<int> path;
    FilterNode *g = currentGroup(&path);
    g->children << FilterNode::condition(column, op, values);
    // The new node is the last child, so its path is the group's path plus size - 1: a third child
    // under {1} gets {1, 2} and becomes the current item.
    path << int(g->children.size()) - 1;
    refill(path);
    Q_EMIT filterChanged();
}

void GridFilterEditor::addGroup(FilterNode::Join join)
{
    QList<int> path;
    FilterNode *g = currentGroup(&path);
    g->children << FilterNode::group(join);
    path << int(g->children.size()) - 1;
    refill(path);
    Q_EMIT filterChanged();
}

void GridFilterEditor::removeCurrent()
{
    QList<int> path = currentPath();
    if (path.isEmpty())
        return; // the root group stays
    // Splits the path into the parent's path and the index within it; the parent is selected after
    // the removal.
    const int index = path.takeLast();
    FilterNode *parent = nodeAt(path);
    if (!parent || index >= parent->children.size())
        return;
    parent->children.removeAt(index);
    refill(path);
    Q_EMIT filterChanged();
}

// On a condition this changes the join of the group around it, while the selection stays on the
// condition.
void GridFilterEditor::setCurrentJoin(FilterNode::Join join)
{
    QList<int> path;
    FilterNode *g = currentGroup(&path);
    g->join = join;
    refill(currentPath());
    Q_EMIT filterChanged();
}

// Unlike the join, negation belongs to the current node itself, be it a group or a condition.
void GridFilterEditor::setCurrentNegated(bool negated)
{
    FilterNode *n = nodeAt(currentPath());
    if (!n)
        return;
    n->negated = negated;
    refill(currentPath());
    Q_EMIT filterChanged();
}

bool GridFilterEditor::applyText(const QString &text)
{
    QString error;
    auto f = GridFilter::fromText(text, &error);
    // A failed parse leaves the tree and the typed text alone, so the user can correct the text.
    if (!f) {
        m_error->setText(error);
        return false;
    }
    m_error->clear();
    // Only the tree is taken from the parsed filter; m_active stays. refill then rewrites the
    // field with the text generated from that tree.
    m_root = f->root();
    refill({});
    Q_EMIT filterChanged();
    return true;
}

QString GridFilterEditor::captionOf(const QString &column) const
{
    // m_view is a QPointer and turns null when the view is destroyed; the stored column name is
    // shown then, as it is for an unknown column.
    const GridColumn *c = m_view ? m_view->column(column) : nullptr;
    return c && !c->caption().isEmpty() ? c->caption() : column;
}

QString GridFilterEditor::describe(const FilterNode &n) const
{
    if (n.kind == FilterNode::Kind::Group) {
        const QString j = n.join == FilterNode::Join::And ? u"И"_s : u"ИЛИ"_s;
        return (n.negated ? u"НЕ "_s : QString()) + j;
    }
    QString s = (n.negated ? u"НЕ "_s : QString()) + captionOf(n.column) + u' ' + filterOperatorCaption(n.op);
    // Arity decides how values are shown: one, two, a list when negative, or none when zero.
    // value(i) yields an invalid QVariant for a missing entry, so a short values list is shown as
    // empty text.
    const int arity = filterOperatorArity(n.op);
    if (arity == 1)
        s += u" «"_s + valueText(n.values.value(0)) + u'»';
    else if (arity == 2)
        s += u" «"_s + valueText(n.values.value(0)) + u"» и «"_s + valueText(n.values.value(1)) + u'»';
    else if (arity < 0) {
        QStringList items;
        for (const QVariant &v : n.values)
            items << valueText(v);
        s += u" («"_s + items.join(u"», «"_s) + u"»)"_s;
    }
    return s;
}

// Rebuilds the whole tree and the text field from m_root, then restores the selection by path,
// since every old item is deleted. Callers change m_root first and pass a path valid for the
// changed tree.
void GridFilterEditor::refill(const QList<int> &select)
{
    m_updating = true;
    m_tree->clear();
    // A std::function, because the lambda has to call itself for the children.
    std::function<QTreeWidgetItem *(const FilterNode &, const QList<int> &, QTreeWidgetItem *)> add =
        [&](const FilterNode &n, const QList<int> &path, QTreeWidgetItem *parent) {
            auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            item->setText(0, describe(n));
            QVariantList p;
            for (int i : path)
                p << i;
            // The stored path is the only link from an item back to its node; currentPath and
            // nodeAt resolve it.
            item->setData(0, Qt::UserRole, p);
            if (n.kind == FilterNode::Kind::Group) {
                QFont f = item->font(0);
                f.setBold(true);
                item->setFont(0, f);
            }
            for (int i = 0; i < n.children.size(); ++i)
                add(n.children[i], path + QList<int>{i}, item);
            return item;
        };
    add(m_root, {}, nullptr);
    m_tree->expandAll();
    m_activeBox->setChecked(m_active);
    m_text->setText(filter().toText());
    m_updating = false;
    setCurrentPath(select);
    // A path that matched no item falls back to the root, so some node is always current after a
    // rebuild.
    if (!m_tree->currentItem())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    showCurrent();
}

// Copies the current node into the input fields and enables those that apply to its kind. The flag
// is set because setChecked on the negation box would otherwise call setCurrentNegated and rebuild
// the tree merely on selection.
void GridFilterEditor::showCurrent()
{
    m_updating = true;
    const FilterNode *n = nodeAt(currentPath());
    const bool cond = n && n->kind == FilterNode::Kind::Condition;
    m_join->setEnabled(n && !cond);
    m_column->setEnabled(cond);
    m_op->setEnabled(cond);
    m_value1->setEnabled(cond);
    m_value2->setEnabled(cond && filterOperatorArity(n->op) == 2);
    if (n) {
        m_not->setChecked(n->negated);
        if (!cond) {
            m_join->setCurrentIndex(n->join == FilterNode::Join::And ? 0 : 1);
        } else {
            m_column->setCurrentIndex(m_column->findData(n->column));
            m_op->setCurrentIndex(int(n->op));
            const int arity = filterOperatorArity(n->op);
            if (arity < 0) {
                QStringList items;
                for (const QVariant &v : n->values)
                    items << valueText(v);
                // Joined with the same separator that writeCurrentCondition splits on: values 1,
                // 2.5 and x show as 1;2.5;x.
                m_value1->setText(items.join(u';'));
            } else {
                m_value1->setText(valueText(n->values.value(0)));
            }
            m_value2->setText(valueText(n->values.value(1)));
        }
    }
    m_updating = false;
}

// The reverse of showCurrent: rebuilds the condition from the fields.
void GridFilterEditor::writeCurrentCondition()
{
    if (m_updating)
        return;
    FilterNode *n = nodeAt(currentPath());
    if (!n || n->kind != FilterNode::Kind::Condition)
        return;
    n->column = m_column->currentData().toString();
    n->op = FilterOperator(m_op->currentData().toInt());
    // Values are replaced as a whole to match the new operator's arity; going from a two-value
    // operator to a one-value one drops the second value.
    n->values.clear();
    const int arity = filterOperatorArity(n->op);
    if (arity == 1) {
        n->values << parseValue(m_value1->text());
    } else if (arity == 2) {
        n->values << parseValue(m_value1->text()) << parseValue(m_value2->text());
    } else if (arity < 0) {
        // Each part is typed on its own, so 1;2.5;x gives an integer, a double and a text.
        for (const QString &part : m_value1->text().split(u';'))
            n->values << parseValue(part);
    }
    refill(currentPath());
    Q_EMIT filterChanged();
}

} // namespace vellumix
