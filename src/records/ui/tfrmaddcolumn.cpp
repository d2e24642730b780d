// The column editor window and the small model behind its value-list grid.

#include "records/ui/tfrmaddcolumn.h"

#include "core/tabledataset.h"
#include "platform/messages.h"
#include "platform/ui/filedialogs.h"
#include "schema/combolists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {
const QString kValue = u"Value"_s;
const QString kImage = u"Image"_s;

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

// The rows of qryCombo as "Картинка" (the icon of "Image") and "Значение" ("Value", editable).
// Every change goes through the query's dataset, which writes it to tblCombo at once.
class ComboValueModel final : public QAbstractTableModel
{
public:
    ComboValueModel(MessageSink &messages, QObject *parent)
        : QAbstractTableModel(parent), m_messages(messages)
    {}

    // The model only borrows the dataset, which belongs to the editor's query. The pointer changes
    // inside a reset so that views drop indexes into the old rows; nullptr leaves an empty model,
    // and it has to be set before the query is closed or destroyed.
    void setDataset(TableDataset *rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // Needed when rows were added or removed behind the model's back. The reset also clears the
    // view's current cell and closes an open cell editor.
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat: a valid parent is a cell and has no child rows. The count is read
        // from the dataset each time, so nothing here can go stale.
        return parent.isValid() || !m_rows ? 0 : m_rows->recordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? u"Картинка"_s : u"Значение"_s;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_rows || !index.isValid())
            return {};
        if (index.column() == 0) {
            if (role != Qt::DecorationRole)
                return {};
            // The stored bytes are decoded on each request for the decoration; a row without an
            // image yields no icon.
            const QByteArray bytes = m_rows->valueAt(index.row(), kImage).toByteArray();
            if (bytes.isEmpty())
                return {};
            return QPixmap::fromImage(combolists::icon(bytes));
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_rows->valueAt(index.row(), kValue).toString();
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.column() == 1)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!m_rows || role != Qt::EditRole || index.column() != 1)
            return false;
        return write(index.row(), kValue, value.toString());
    }

    // Moves the dataset to the row, then edits, sets and posts it. The row is a source row, not a
    // row of the sorted grid, and a dataset must be set: setData() checks for one, and
    // loadComboImage() gets a row only while the model has rows.
    bool write(int row, const QString &field, const QVariant &value)
    {
        try {
            if (!m_rows->setRecNo(row) || !m_rows->edit())
                return false;
            m_rows->setValue(field, value);
            // A refused post is cancelled, as is a thrown error below, so the dataset does not
            // stay in edit state with a half-made change.
            if (!m_rows->post()) {
                m_rows->cancel();
                return false;
            }
        } catch (const std::exception &e) {
            m_rows->cancel();
            m_messages.error(errorText(e));
            return false;
        }
        // The row keeps its place in the table: only its cells changed. A reset here would pull
        // the editor out from under the view that is committing it.
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        return true;
    }

    // Deletes through the dataset. Later rows move up by one, so a full reset follows here, unlike
    // write(), where row numbers stay valid.
    bool remove(int row)
    {
        try {
            if (!m_rows->setRecNo(row) || !m_rows->remove())
                return false;
        } catch (const std::exception &e) {
            m_messages.error(errorText(e));
            return false;
        }
        refresh();
        return true;
    }

private:
    MessageSink &m_messages;
    TableDataset *m_rows = nullptr;
};

// The widgets start without a parent; adding them to the layouts and the page stack hands them to
// the dialog, which then deletes them. A widget that is created here but placed in no layout would
// need a parent of its own.
TfrmAddColumn::TfrmAddColumn(MessageSink &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_caption(new QLineEdit), m_name(new QLineEdit),
      m_visible(new QCheckBox(u"Видимость колонки"_s)), m_protected(new QCheckBox(u"Защищенное паролем"_s)),
      m_align(new QComboBox), m_typeCaption(new QLabel(u"Тип колонки:"_s)), m_typeList(new QListWidget),
      m_typeLabel(new QLabel), m_pages(new QStackedWidget), m_pageNo(new QWidget), m_pageImage(new QWidget),
      m_pageCombo(new QWidget), m_imageWidth(new QSpinBox), m_imageHeight(new QSpinBox),
      m_comboGrid(new QTableView), m_comboAdd(new QToolButton), m_comboDelete(new QToolButton),
      m_comboImage(new QToolButton), m_ok(new QPushButton(columnchange::okButtonCaption(false))),
      m_cancel(new QPushButton(u"Отмена"_s))
{
    setObjectName(u"frmAddColumn"_s);
    setWindowTitle(u"Добавить колонку"_s);
    setModal(true);

    m_caption->setObjectName(u"eFieldCaption"_s);
    m_caption->setMinimumWidth(260);
    m_name->setObjectName(u"eFieldName"_s);
    // The hidden field carries the column's field name from load() to values(); showPage() also
    // opens the value list by it.
    m_name->setReadOnly(true);
    m_name->hide();
    m_visible->setObjectName(u"checkVisibility"_s);
    m_protected->setObjectName(u"checkProtected"_s);
    m_align->setObjectName(u"eAlign"_s);
    m_align->addItems(columnchange::alignmentChoices());
    // Hidden as well, the box carries the loaded alignment through to values(). Index -1 means
    // that none was given.
    m_align->setCurrentIndex(-1);
    m_align->hide();
    m_typeList->setObjectName(u"listType"_s);
    m_typeList->addItems(columntypes::editorCaptions());
    // Room for seven rows, the frame above and below, and 4 pixels. With a row hint of 18 and a
    // frame of 1 that is 126 + 2 + 4 = 132. The items must be added first, as an empty list has no
    // row to measure.
    m_typeList->setMaximumHeight(m_typeList->sizeHintForRow(0) * 7 + 2 * m_typeList->frameWidth() + 4);
    m_typeLabel->setObjectName(u"lblType"_s);
    QFont bold = m_typeLabel->font();
    bold.setBold(true);
    m_typeLabel->setFont(bold);

    auto *captionLabel = new QLabel(u"Название колонки"_s);
    captionLabel->setBuddy(m_caption);

    auto *general = new QGroupBox(u"Колонка"_s);
    auto *form = new QVBoxLayout(general);
    form->addWidget(captionLabel);
    form->addWidget(m_caption);
    form->addWidget(m_name);
    form->addWidget(m_visible);
    form->addWidget(m_protected);
    form->addWidget(m_align);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(m_typeCaption);
    typeRow->addWidget(m_typeLabel, 1);
    form->addLayout(typeRow);
    form->addWidget(m_typeList);
    form->addStretch(1);

    // pageNo
    m_pageNo->setObjectName(u"pageNo"_s);
    auto *noLayout = new QVBoxLayout(m_pageNo);
    auto *noText = new QLabel(columnchange::noParametersText());
    noText->setWordWrap(true);
    noText->setAlignment(Qt::AlignCenter);
    noLayout->addWidget(noText);

    // pageImage
    m_pageImage->setObjectName(u"pageImage"_s);
    m_imageWidth->setObjectName(u"eImageWidth"_s);
    m_imageHeight->setObjectName(u"eImageHeight"_s);
    // The boxes clamp what load() puts in, so values() returns the clamped number: a width of 0
    // comes back as 1, and 5000 as 4096.
    for (QSpinBox *box : {m_imageWidth, m_imageHeight})
        box->setRange(1, 4096);
    auto *imageLayout = new QFormLayout(m_pageImage);
    imageLayout->addRow(u"Ширина картинки"_s, m_imageWidth);
    imageLayout->addRow(u"Высота картинки"_s, m_imageHeight);

    // pageCombo: the value list and its navigator.
    m_pageCombo->setObjectName(u"pageCombo"_s);
    m_comboGrid->setObjectName(u"cxTableCombo"_s);
    m_comboModel = new ComboValueModel(m_messages, this);
    auto *sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(m_comboModel);
    sorted->setDynamicSortFilter(true);
    // Sorts by value, descending, in the proxy only. Source rows "a", "c", "b" appear as "c", "b",
    // "a", so grid row 0 is source row 1. As sorting is dynamic, changing "a" to "z" moves that
    // row to the top of the grid while its source row stays 0. Grid rows must therefore be mapped
    // before they reach the model.
    sorted->sort(1, Qt::DescendingOrder);
    m_comboGrid->setModel(sorted);
    m_comboGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_comboGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_comboGrid->verticalHeader()->hide();
    m_comboGrid->verticalHeader()->setDefaultSectionSize(m_comboGrid->fontMetrics().height() + 6);
    m_comboGrid->horizontalHeader()->setStretchLastSection(true);
    m_comboGrid->setColumnWidth(0, 70);
    m_comboGrid->setIconSize(QSize(combolists::IconSize, combolists::IconSize));
    m_comboAdd->setObjectName(u"btnComboAdd"_s);
    m_comboAdd->setText(u"+"_s);
    m_comboAdd->setToolTip(u"Добавить значение"_s);
    m_comboDelete->setObjectName(u"btnComboDelete"_s);
    m_comboDelete->setText(u"−"_s);
    m_comboDelete->setToolTip(u"Удалить значение"_s);
    m_comboImage->setObjectName(u"btnComboImage"_s);
    m_comboImage->setText(u"Картинка…"_s);
    m_comboImage->setToolTip(u"Загрузить картинку значения"_s);
    connect(m_comboAdd, &QToolButton::clicked, this, [this] { appendComboRow(); });
    connect(m_comboDelete, &QToolButton::clicked, this, [this] { deleteComboRow(); });
    connect(m_comboImage, &QToolButton::clicked, this, [this] { loadComboImage(); });
    // Only the icon column opens the file dialog; a double click on the value is left to the
    // grid's own cell editing.
    connect(m_comboGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            loadComboImage();
    });
    auto *navigator = new QHBoxLayout;
    navigator->addWidget(m_comboAdd);
    navigator->addWidget(m_comboDelete);
    navigator->addWidget(m_comboImage);
    navigator->addStretch(1);
    auto *comboLayout = new QVBoxLayout(m_pageCombo);
    comboLayout->setContentsMargins(0, 0, 0, 0);
    comboLayout->addWidget(m_comboGrid, 1);
    comboLayout->addLayout(navigator);

    m_pages->addWidget(m_pageNo);
    m_pages->addWidget(m_pageImage);
    m_pages->addWidget(m_pageCombo);
    auto *parameters = new QGroupBox(u"Параметры"_s);
    auto *parametersLayout = new QVBoxLayout(parameters);
    parametersLayout->addWidget(m_pages);
    parameters->setMinimumWidth(280);

    m_ok->setObjectName(u"btnOk"_s);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel->setObjectName(u"btnCancel"_s);
    // Without this, Cancel would become the default button when it gets the focus, and Enter would
    // press it instead of OK.
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TfrmAddColumn::okClicked);
    // Cancelling skips the commit hook. Changes to the value list were posted row by row as they
    // were made and are not undone here.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_typeList, &QListWidget::currentRowChanged, this, &TfrmAddColumn::typeListChanged);

    auto *body = new QHBoxLayout;
    body->addWidget(general);
    body->addWidget(parameters, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Must come last: load() fills the widgets and ends in showPage(), which needs the model and
    // all three pages in place.
    load(ColumnEditorValues{});
}

TfrmAddColumn::~TfrmAddColumn()
{
    // The query is a member and is destroyed before the child objects, the model among them.
    // Detaching first keeps the model from pointing at a dataset that is gone.
    m_comboModel->setDataset(nullptr);
}

void TfrmAddColumn::setDatabase(SQLite::Database *db)
{
    // The order matters: the model lets go of the dataset before the query that owns it is
    // destroyed. The next value-list page builds a new query on the new database; with nullptr,
    // such a column shows the page without parameters.
    m_comboModel->setDataset(nullptr);
    m_query.reset();
    m_db = db;
}

void TfrmAddColumn::setProtectedUnlocked(bool on)
{
    // This changes only whether the box is shown. Its check mark stays as loaded, and values()
    // reports it even while hidden, so editing a protected column while locked keeps its
    // protection.
    m_protectedUnlocked = on;
    m_protected->setVisible(on);
}

bool TfrmAddColumn::startAdd(int tag, bool details)
{
    // An unknown tag returns before the state or a widget is touched, so the editor keeps what it
    // held.
    const std::optional<ColumnEditorValues> values = columnchange::quickAdd(tag);
    if (!values)
        return false;
    // The state is set before load(), which reads editMode and typeSelectable from it. Starting
    // from a fresh state clears the flags of an earlier run.
    m_state = ColumnEditorState{};
    m_state.details = details;
    load(*values);
    return true;
}

void TfrmAddColumn::startAddSelectable(ColumnType type, bool details)
{
    ColumnEditorValues values;
    values.typeName = columntypes::name(type);
    m_state = ColumnEditorState{};
    m_state.details = details;
    m_state.typeSelectable = true;
    load(values);
}

void TfrmAddColumn::startEdit(const ColumnEditorValues &values, bool details)
{
    m_state = ColumnEditorState{};
    m_state.details = details;
    // With this set, load() takes over the stored protection mark and asks for the edit-mode
    // caption of the OK button.
    m_state.editMode = true;
    load(values);
}

// To be called once exec() has returned. It detaches the model and then closes the query, but
// keeps the query object for reuse. The commit hook is not cleared here; whoever set it must do
// that.
void TfrmAddColumn::finish()
{
    m_state.editMode = false;
    m_state.typeSelectable = false;
    m_comboModel->setDataset(nullptr);
    if (m_query)
        m_query->close();
}

void TfrmAddColumn::load(const ColumnEditorValues &values)
{
    m_typeName = values.typeName;
    m_name->setText(values.name);
    m_caption->setText(values.caption);
    m_visible->setChecked(values.visible);
    // Add mode starts unprotected; edit mode shows the entry's "Protected".
    m_protected->setChecked(m_state.editMode && values.protectedField);
    m_protected->setVisible(m_protectedUnlocked);
    if (values.alignment)
        m_align->setCurrentText(columnchange::alignmentChoice(*values.alignment));
    else
        m_align->setCurrentIndex(-1);
    m_imageWidth->setValue(values.width);
    m_imageHeight->setValue(values.height);

    m_typeList->setVisible(m_state.typeSelectable);
    if (m_state.typeSelectable) {
        // The list shows the type asked for; an unknown type starts at the first item.
        int row = columntypes::editorPosition(columntypes::fromName(m_typeName));
        if (row < 0) {
            // The stored type name is changed along with the row. Otherwise the list would show
            // its first type while values() still returned the unknown one.
            row = 0;
            m_typeName = columntypes::name(columntypes::fromEditorPosition(0));
        }
        // setCurrentRow() can emit currentRowChanged. The flag makes typeListChanged() ignore it,
        // because the page is chosen by showPage() below.
        m_inTypeChange = true;
        m_typeList->setCurrentRow(row);
        m_inTypeChange = false;
    }
    m_ok->setText(columnchange::okButtonCaption(m_state.editMode));
    // Runs after the widgets are filled, since showPage() reads the column back through values().
    showPage();
}

void TfrmAddColumn::showPage()
{
    const ColumnEditorValues now = values();
    const columnchange::ParameterPage page = columnchange::parameterPage(now);
    // The old rows are released before the page is chosen, so the grid is empty whichever page
    // follows.
    m_comboModel->setDataset(nullptr);
    if (m_query)
        m_query->close();
    m_typeLabel->setText(columntypes::captionForName(m_typeName));
    if (page == columnchange::ParameterPage::Combo && m_db) {
        if (!m_query)
            m_query = std::make_unique<ComboValueQuery>(*m_db);
        try {
            m_query->open(now.name);
            // The model gets the dataset only after open() has succeeded. If it throws, the error
            // is reported and the code below falls back to the page without parameters.
            m_comboModel->setDataset(&m_query->dataset());
            m_pages->setCurrentWidget(m_pageCombo);
            return;
        } catch (const std::exception &e) {
            m_messages.error(errorText(e));
        }
    }
    if (page == columnchange::ParameterPage::Image)
        m_pages->setCurrentWidget(m_pageImage);
    else
        m_pages->setCurrentWidget(m_pageNo);
}

// Answers from the page in view, not from the column's type: a value-list column whose query
// failed to open, or that has no database, gives None.
columnchange::ParameterPage TfrmAddColumn::shownPage() const
{
    if (m_pages->currentWidget() == m_pageImage)
        return columnchange::ParameterPage::Image;
    if (m_pages->currentWidget() == m_pageCombo)
        return columnchange::ParameterPage::Combo;
    return columnchange::ParameterPage::None;
}

void TfrmAddColumn::typeListChanged(int row)
{
    // Skips changes made by load(), runs with a fixed type, and row -1, which Qt sends when the
    // list has no current item.
    if (m_inTypeChange || !m_state.typeSelectable || row < 0)
        return;
    m_inTypeChange = true;
    m_typeName = columntypes::name(columntypes::fromEditorPosition(row));
    m_typeLabel->setText(columntypes::captionForName(m_typeName));
    m_comboModel->setDataset(nullptr);
    if (m_query)
        m_query->close();
    // Only an image type gets a parameter page here. A value-list type shows pageNo, because this
    // path opens no query.
    m_pages->setCurrentWidget(columntypes::fromName(m_typeName) == ColumnType::Image ? m_pageImage
                                                                                     : m_pageNo);
    m_inTypeChange = false;
}

// Collects the column from the widgets, hidden ones included; the type comes from m_typeName, as
// the label shows only its caption. Width and height are filled in for other types too, not just
// for images.
ColumnEditorValues TfrmAddColumn::values() const
{
    ColumnEditorValues v;
    v.name = m_name->text();
    v.caption = m_caption->text();
    v.typeName = m_typeName;
    v.visible = m_visible->isChecked();
    v.protectedField = m_protected->isChecked();
    v.alignment = columnchange::alignmentFromChoice(m_align->currentText());
    v.width = m_imageWidth->value();
    v.height = m_imageHeight->value();
    return v;
}

void TfrmAddColumn::showEvent(QShowEvent *event)
{
    // Taken on each show, before a file dialog can run, so that restoreWorkingDirectory() has a
    // directory to return to.
    m_savedDirectory = QDir::currentPath();
    QDialog::showEvent(event);
    m_caption->setFocus();
    Q_EMIT shown();
}

void TfrmAddColumn::hideEvent(QHideEvent *event)
{
    // Accepting, cancelling and closing the window all hide the dialog, so the directory is
    // restored on each of these ways out.
    restoreWorkingDirectory();
    QDialog::hideEvent(event);
}

void TfrmAddColumn::keyPressEvent(QKeyEvent *event)
{
    // Enter on the value grid belongs to the grid (it finishes a cell or activates a row); the
    // view passes it on, and the default button would close the editor under the user's hands.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QWidget *focus = focusWidget();
    // While a cell is being edited, the focus is on an editor inside the grid and not on the grid
    // itself, hence the ancestor test.
    if (enter && focus && (focus == m_comboGrid || m_comboGrid->isAncestorOf(focus))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAddColumn::restoreWorkingDirectory()
{
    // A file dialog of the value-list page may have moved the process elsewhere.
    if (!m_savedDirectory.isEmpty())
        QDir::setCurrent(m_savedDirectory);
}

// Checks the caption, runs the commit hook and closes the dialog only if both succeed. So when a
// hook is set, an Accepted result from this button means that its change was made; without a hook
// the dialog accepts at once.
void TfrmAddColumn::okClicked()
{
    restoreWorkingDirectory();
    if (!columnchange::acceptCaption(m_caption->text(), m_messages)) {
        m_caption->setFocus();
        return;
    }
    if (m_commit) {
        bool committed = false;
        try {
            committed = m_commit(values(), m_state);
        } catch (const std::exception &e) {
            // The exception leaves committed false and so takes the same way out as a refusal. A
            // hook that merely returns false gets no message from here.
            m_messages.error(errorText(e));
        }
        if (!committed) {
            m_caption->setFocus();
            return;
        }
    }
    accept();
}

// Returns the current row as a source row, which write() and remove() expect, or -1 when there is
// none. The cast relies on the constructor having given the grid a sorting proxy.
int TfrmAddColumn::selectedComboRow() const
{
    const QModelIndex current = m_comboGrid->currentIndex();
    if (!current.isValid())
        return -1;
    const auto *proxy = static_cast<const QSortFilterProxyModel *>(m_comboGrid->model());
    return proxy->mapToSource(current).row();
}

// Stores an empty value at once and opens its cell for typing. The result tells whether the row
// was added, even if its cell could not be opened.
bool TfrmAddColumn::appendComboRow()
{
    if (!m_query || !m_query->isOpen())
        return false;
    qint64 id = -1;
    try {
        id = m_query->appendValue(QString());
    } catch (const std::exception &e) {
        m_messages.error(errorText(e));
        return false;
    }
    // The model must be reset before the lookup below, or the proxy would not know the new row and
    // could not map it.
    m_comboModel->refresh();
    // Put the new row under the cursor, ready to type its value.
    const int row = m_query->dataset().rowOfId(id);
    const auto *proxy = static_cast<const QSortFilterProxyModel *>(m_comboGrid->model());
    // The row is found by its id and then mapped to its sorted place. Its empty text comes last in
    // descending order, so it lands at the bottom of the grid.
    const QModelIndex at = proxy->mapFromSource(m_comboModel->index(row, 1));
    if (at.isValid()) {
        m_comboGrid->setCurrentIndex(at);
        m_comboGrid->edit(at);
    }
    return true;
}

bool TfrmAddColumn::deleteComboRow()
{
    const int row = selectedComboRow();
    // The row test comes first, so remove() is not called with -1 when nothing is selected.
    return row >= 0 && m_comboModel->remove(row);
}

bool TfrmAddColumn::loadComboImage()
{
    const int row = selectedComboRow();
    if (row < 0)
        return false;
    const QString file =
        dialogs::openFileName(this, u"Картинка значения"_s, QString(),
                              u"Картинки (*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|Все файлы|*.*"_s);
    // An empty name means that the dialog was cancelled; the row keeps its image.
    if (file.isEmpty())
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        m_messages.error(u"Не удалось открыть файл "_s + file);
        return false;
    }
    // The file's bytes are passed on as read; decoding happens in data() when the grid asks for
    // the icon.
    return m_comboModel->write(row, kImage, in.readAll());
}

} // namespace vellumix
