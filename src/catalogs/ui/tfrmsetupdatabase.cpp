// The catalog settings dialog and its property grid.

#include "catalogs/ui/tfrmsetupdatabase.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/catalogpicture.h"
#include "platform/messages.h"
#include "platform/ui/filedialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Edits the parameters of one catalog in a two-column grid and swaps its picture. The values live
// in m_setup: showEvent loads it from m_params, fill and refreshRow copy it into the grid, and
// edits go back into it, ticks through itemChanged and typed text through SetupRowDelegate. The
// parameters are written only in done, which closes the open editor, stores m_setup and reports
// the row limit. setCatalog therefore has to run before the window is shown. The picture takes a
// separate path: it is replaced on disk at once, however the dialog is closed later.
constexpr int kRowRole = Qt::UserRole + 1; // index into CatalogSetup::rows(); absent on categories
constexpr int kPictureSize = 75;

// Eight characters whatever the password's length, so the grid does not give the length away.
QString passwordMask()
{
    return u"********"_s;
}

} // namespace

// Editors of the value column: a masked line for passwords, a number line for numbers. Check
// rows are ticked in place and have no editor.
class SetupRowDelegate final : public QStyledItemDelegate
{
public:
    explicit SetupRowDelegate(TfrmSetupDatabase *dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QVariant row = index.data(kRowRole);
        // Item flags hold for a whole row, so the caption column would open an editor too; only
        // column 1 may. Category items carry no kRowRole and are turned away by the same test.
        if (index.column() != 1 || !row.isValid())
            return nullptr;
        const CatalogSetup::Kind kind = CatalogSetup::rows().at(row.toInt()).kind;
        if (kind == CatalogSetup::Kind::Check)
            return nullptr;
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (kind == CatalogSetup::Kind::Password) {
            edit->setEchoMode(QLineEdit::Password);
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        } else {
            // Negative numbers may be typed: they are stored as "0".
            edit->setValidator(new QIntValidator(-999999999, 999999999, edit));
        }
        // Remembered for finishEditing; mutable because createEditor is const. The QPointer turns
        // null by itself once the editor is deleted.
        m_editor = edit;
        Q_UNUSED(option);
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        const int row = index.data(kRowRole).toInt();
        if (!edit)
            return;
        const CatalogSetup &setup = m_dialog->m_setup;
        if (CatalogSetup::rows().at(row).kind == CatalogSetup::Kind::Password) {
            // A placeholder, never the stored value: only an edit (isModified) replaces it.
            edit->setText(setup.passwordSet(row) ? passwordMask() : QString());
            edit->setModified(false);
            // With the mask selected, the first key replaces it: typing abc gives abc, not the
            // mask followed by abc.
            edit->selectAll();
        } else {
            edit->setText(setup.number(row));
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        const int row = index.data(kRowRole).toInt();
        CatalogSetup &setup = m_dialog->m_setup;
        if (CatalogSetup::rows().at(row).kind == CatalogSetup::Kind::Password) {
            // An editor that was only opened still holds the mask, and storing that would make the
            // asterisks the password.
            if (edit->isModified())
                setup.setPassword(row, edit->text());
            edit->setModified(false);
        } else {
            setup.setNumber(row, edit->text());
        }
        Q_UNUSED(model);
        // The cell is redrawn from m_setup rather than from the editor, so a password shows as the
        // mask and a number as setup.number returns it.
        m_dialog->refreshRow(m_dialog->m_grid->itemFromIndex(index));
    }

    // Commits and closes the editor that is open, if any.
    void finishEditing()
    {
        if (QWidget *editor = m_editor.data()) {
            // The view answers commitData by calling setModelData, so the value is in m_setup
            // before closeEditor gives the editor up.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        // The view deletes a closed editor later, through the event loop, so the pointer is
        // cleared here to make a second call do nothing.
        m_editor.clear();
    }

private:
    TfrmSetupDatabase *m_dialog;
    mutable QPointer<QWidget> m_editor;
};

TfrmSetupDatabase::TfrmSetupDatabase(QWidget *parent)
    : QDialog(parent), m_picture(new QLabel),
      m_pictureButton(new QPushButton(u"Изменить картинку к каталогу"_s)), m_grid(new QTreeWidget),
      m_delegate(new SetupRowDelegate(this)), m_ok(new QPushButton(u"ОК"_s))
{
    setObjectName(u"frmSetupDatabase"_s);
    setWindowTitle(u"Настройка каталога"_s);
    setModal(true);

    m_picture->setObjectName(u"imageDB"_s);
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_pictureButton->setObjectName(u"btnChangeImage"_s);
    m_pictureButton->setAutoDefault(false);
    connect(m_pictureButton, &QPushButton::clicked, this, &TfrmSetupDatabase::changePicture);

    auto *top = new QHBoxLayout;
    top->addWidget(m_picture);
    top->addWidget(m_pictureButton, 0, Qt::AlignVCenter);
    top->addStretch(1);

    m_grid->setObjectName(u"propertyGrid"_s);
    m_grid->setColumnCount(2);
    m_grid->setHeaderLabels({u"Свойство"_s, u"Значение"_s});
    m_grid->setRootIsDecorated(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_grid->header()->setStretchLastSection(true);
    connect(m_grid, &QTreeWidget::itemChanged, this, &TfrmSetupDatabase::itemChanged);

    QFont bold = font();
    bold.setBold(true);
    QHash<QString, QTreeWidgetItem *> categories;
    for (const QString &c : CatalogSetup::categories()) {
        auto *item = new QTreeWidgetItem(m_grid, {c});
        item->setFont(0, bold);
        item->setFlags(Qt::ItemIsEnabled);
        item->setFirstColumnSpanned(true);
        categories.insert(c, item);
    }
    const QList<CatalogSetup::Row> &rows = CatalogSetup::rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Each row's category has to appear in categories(): value() gives null for an unknown
        // one, and the row would then be in no tree.
        auto *item = new QTreeWidgetItem(categories.value(rows[i].category), {rows[i].caption});
        item->setData(0, kRowRole, int(i));
        // Both columns carry the index: rowIndex reads column 0, while the delegate is handed the
        // index of column 1.
        item->setData(1, kRowRole, int(i));
        item->setToolTip(0, rows[i].caption);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (rows[i].kind == CatalogSetup::Kind::Check)
            flags |= Qt::ItemIsUserCheckable;
        else
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
    }
    m_grid->expandAll();
    // The captions are long ("Обновлять дату изменения записи при операциях Drag&Drop"): the
    // first column takes the width of the longest one.
    m_grid->resizeColumnToContents(0);
    m_grid->setColumnWidth(0, m_grid->columnWidth(0) + 24);

    m_ok->setObjectName(u"btnOk"_s);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    // A caption column of 500 gives 500 + 220 = 720; one of 300 gives 520 and is raised to the
    // minimum of 640.
    resize(qMax(640, m_grid->columnWidth(0) + 220), 440);
}

TfrmSetupDatabase::~TfrmSetupDatabase() = default;

void TfrmSetupDatabase::setCatalog(const QString &catalogPath, CatalogParameters *params)
{
    m_catalogPath = catalogPath;
    m_params = params;
}

QTreeWidgetItem *TfrmSetupDatabase::rowItem(const QString &parameter) const
{
    const int wanted = CatalogSetup::rowOf(parameter);
    for (int c = 0; c < m_grid->topLevelItemCount(); ++c) {
        QTreeWidgetItem *category = m_grid->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (rowIndex(category->child(i)) == wanted)
                return category->child(i);
        }
    }
    return nullptr;
}

// A result of -1 stands for no parameter: a null item or a category heading, which has no
// kRowRole.
int TfrmSetupDatabase::rowIndex(const QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    const QVariant v = item->data(0, kRowRole);
    return v.isValid() ? v.toInt() : -1;
}

void TfrmSetupDatabase::showEvent(QShowEvent *event)
{
    // Each show reads the parameters afresh, before the grid is filled from m_setup; without
    // parameters the grid shows what m_setup already holds.
    if (m_params)
        m_setup.load(*m_params);
    fill();
    showPicture();
    QDialog::showEvent(event);
    Q_EMIT shown();
}

void TfrmSetupDatabase::fill()
{
    m_filling = true;
    for (int c = 0; c < m_grid->topLevelItemCount(); ++c) {
        QTreeWidgetItem *category = m_grid->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i)
            refreshRow(category->child(i));
    }
    m_filling = false;
}

void TfrmSetupDatabase::refreshRow(QTreeWidgetItem *item)
{
    const int row = rowIndex(item);
    if (row < 0)
        return;
    // Writing to an item raises itemChanged, so the flag is up meanwhile. The earlier value is
    // restored instead of false, because inside fill it must stay true for the rows still to come.
    const bool filling = m_filling;
    m_filling = true;
    switch (CatalogSetup::rows().at(row).kind) {
    case CatalogSetup::Kind::Password:
        item->setText(1, m_setup.passwordSet(row) ? passwordMask() : QString());
        break;
    case CatalogSetup::Kind::Check:
        item->setCheckState(1, m_setup.checked(row) ? Qt::Checked : Qt::Unchecked);
        break;
    case CatalogSetup::Kind::Number:
        item->setText(1, m_setup.number(row));
        break;
    }
    m_filling = filling;
}

void TfrmSetupDatabase::itemChanged(QTreeWidgetItem *item, int column)
{
    // Leaves out the writes of refreshRow and changes outside the value column; typed values reach
    // m_setup through the delegate instead.
    if (m_filling || column != 1)
        return;
    const int row = rowIndex(item);
    if (row >= 0 && CatalogSetup::rows().at(row).kind == CatalogSetup::Kind::Check)
        m_setup.setChecked(row, item->checkState(1) == Qt::Checked);
}

void TfrmSetupDatabase::showPicture()
{
    const QString file = catalogfolder::findNoCase(m_catalogPath, catalogfolder::pictureRelative());
    QImage image;
    if (!file.isEmpty()) {
        QImageReader reader(file);
        // The content decides the format, so a file whose extension does not match its data can
        // still load.
        reader.setDecideFormatFromContent(true);
        image = reader.read();
    }
    // Reached with no file as well as with an unreadable one; a white square stands in.
    if (image.isNull()) {
        image = QImage(kPictureSize, kPictureSize, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    m_picture->setPixmap(QPixmap::fromImage(image));
}

void TfrmSetupDatabase::changePicture()
{
    if (m_catalogPath.isEmpty())
        return;
    // The program's dialogs leave the current directory as it was.
    const QString file = dialogs::openFileName(
        this, u"Картинка каталога"_s, QString(),
        u"Картинки (*.bmp;*.jpg;*.jpeg;*.png;*.gif)|*.bmp;*.jpg;*.jpeg;*.png;*.gif|Все файлы|*"_s);
    if (file.isEmpty())
        return;
    if (!catalogpicture::replace(m_catalogPath, file)) {
        messages().error(u"Не удалось заменить картинку каталога файлом \""_s + file + u'"');
        return;
    }
    showPicture();
    Q_EMIT pictureChanged(catalogfolder::pictureFile(m_catalogPath));
}

void TfrmSetupDatabase::done(int result)
{
    // However the dialog closes: the edit in progress is finished and every row written back.
    m_delegate->finishEditing();
    // Runs for accept and reject alike. Without open parameters nothing is stored and no row limit
    // is announced, but the window still closes.
    if (m_params && m_params->isOpen()) {
        try {
            // A failed store is reported and the dialog goes on closing; the exception must not
            // travel out into Qt's event handling.
            m_setup.store(*m_params);
        } catch (const std::exception &e) {
            messages().error(QString::fromUtf8(e.what()));
        }
        if (const std::optional<int> lines = m_setup.rowCountLimit())
            Q_EMIT rowCountApplied(*lines);
        else
            messages().error(u"\""_s + m_setup.number(CatalogSetup::rowOf(param::RowCount)) +
                             u"\" не является целым числом"_s);
    }
    // Comes last so that a caller waiting in exec resumes only after the rows are written and the
    // row limit is announced.
    QDialog::done(result);
}

} // namespace vellumix
