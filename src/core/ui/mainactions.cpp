// The main window's action table. Actions of subsystems that are not wired in yet stay disabled
// (enabled = false): they exist, so menus and bars are complete, but none pretends to work.

#include "core/ui/mainactions.h"

#include <array>

namespace vellumix {

namespace {

// clang-format off
constexpr std::array kActions = {
    // Start-up, help and exit.
    MainActionDef{u"actionServicesInit", u"", u"", u"", u"Services", true, false},
    MainActionDef{u"actionMenuExit", u"Выход", u"Выход", u"", u"Menu", true, false},
    MainActionDef{u"actionMenuHelpFromFile", u"Из файла", u"Из файла", u"F1", u"Menu", true, false},
    MainActionDef{u"actionAbout", u"О программе", u"О программе", u"", u"Menu", true, false},
    // Entries without effect: enabled, they do nothing.
    MainActionDef{u"actionMenuHelpFromInternet", u"Из интернета", u"Из интернета", u"", u"Menu", true, false},
    MainActionDef{u"actionMenuHelpDayHelp", u"Подсказка дня", u"Подсказка дня", u"", u"Menu", true, false},
    MainActionDef{u"actionMenuAdditionalColumns", u"Доп. колонки", u"Доп. колонки", u"", u"Menu", true, false},
    // Program settings.
    MainActionDef{u"actionMenuSetup", u"Настройки", u"Настройки", u"", u"Menu", true, false},
    // Records. The record post comes before the catalog save and so keeps Ctrl+S.
    MainActionDef{u"actionUpdateRecord", u"", u"", u"Ctrl+S", u"Records", false, false},
    MainActionDef{u"actionAddDetailRow", u"Добавить запись", u"Добавить запись", u"", u"Records", false, false},
    MainActionDef{u"actionDuplicateLine", u"Дублировать запись", u"Дублировать запись", u"", u"Records", false, false},
    MainActionDef{u"actionDuplicateDetailLine", u"", u"", u"", u"Records", false, false},
    MainActionDef{u"actionMenuItemAdd", u"Добавить", u"Добавить", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuItemDuplicate", u"Дублировать", u"Дублировать", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuItemDelete", u"Удалить", u"Удалить", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuItemRefresh", u"Обновить", u"Обновить", u"", u"Menu", false, false},
    // Catalog list, opening, saving.
    MainActionDef{u"actionDBBarCreateSelect", u"", u"", u"", u"Database", true, false},
    MainActionDef{u"actionSaveDB", u"Сохранить каталог", u"Сохранить каталог", u"Ctrl+Alt+S", u"Database", true, false},
    MainActionDef{u"actionDBDisconnect", u"", u"", u"", u"Database", true, false},
    MainActionDef{u"actionServicesMakeDatabaseDisabled", u"", u"", u"", u"Services", true, false},
    MainActionDef{u"actionServicesMakeDatabaseEnabled", u"", u"", u"", u"Services", true, false},
    MainActionDef{u"actionDBShowDescription", u"Описание каталога", u"Описание каталога", u"F2", u"Database", true, false},
    // Catalog parameters and passwords.
    MainActionDef{u"actionMenuSetupDatabase", u"Настройка БД", u"Настройка каталога", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuShowHiddenColumns", u"Защищенные колонки", u"Защищенные колонки", u"", u"Menu", false, false},
    // Catalog archives.
    MainActionDef{u"actionMenuStoreDatabase", u"Отправить в Vellumix", u"Выгрузить каталог", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuLoadDatabase", u"Принять из Vellumix", u"Загрузить каталог", u"", u"Menu", false, false},
    // Catalog maintenance.
    MainActionDef{u"actionMenuTemplates", u"Создать из шаблона", u"Создать из шаблона", u"", u"Menu", false, false},
    MainActionDef{u"actionDBDelete", u"Удалить каталог", u"Удалить каталог", u"Ctrl+Alt+D", u"Database", false, false},
    MainActionDef{u"actionDBCompact", u"Сжать каталог", u"Сжать каталог", u"", u"Database", false, false},
    // Columns and value lists.
    MainActionDef{u"actionAddColumn", u"Добавить столбец", u"Добавить столбец", u"", u"Columns", false, false},
    MainActionDef{u"actionMenuColumnChange", u"Изменить колонки", u"Изменить колонки", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuColumnForm", u"Показать\\Скрыть", u"Показать\\Скрыть", u"", u"Menu", false, false},
    MainActionDef{u"actionServiceUpdateColumnCaprions", u"", u"", u"", u"Services", true, false},
    MainActionDef{u"actionServiceLookupClear", u"Очистка контекстного поиска", u"Очистка контекстного поиска", u"", u"Services", false, false},
    MainActionDef{u"actionServiceLookupEnabled", u"Подстановка", u"Подстановка", u"", u"Services", false, true},
    MainActionDef{u"actionServiceLookupBtnRender", u"", u"", u"", u"Services", false, false},
    // Images.
    MainActionDef{u"actionAddImage", u"Добавить изображение", u"Добавить изображение", u"", u"Images", false, false},
    MainActionDef{u"actionViewImage", u"Просмотреть изображение", u"Просмотреть изображение", u"", u"Images", false, false},
    MainActionDef{u"actionShowOriginal", u"Показать 1:1", u"Показать 1:1", u"", u"Images", false, false},
    MainActionDef{u"actionViewInPhotoshop", u"Открыть в Photoshop", u"Открыть в Photoshop", u"", u"Images", false, false},
    MainActionDef{u"actionMenuUpdateFromPhotoshop", u"Обновить из Photoshop", u"Обновить из Photoshop", u"", u"Menu", false, false},
    MainActionDef{u"actionOpenImageForEdit", u"Открыть в редакторе", u"Открыть в редакторе", u"", u"Images", false, false},
    MainActionDef{u"actionOpenImageForUpdate", u"Обновить изображение", u"Обновить изображение", u"", u"Images", false, false},
    MainActionDef{u"actionShowAsForm", u"Карточки", u"Карточки", u"Ctrl+Alt+F", u"Table", false, false},
    // Views.
    MainActionDef{u"actionSelectView", u"Выбрать вид", u"Выбрать вид", u"", u"Views", false, false},
    MainActionDef{u"actionViewAdd", u"Добавить вид", u"Добавить вид", u"", u"Views", false, false},
    MainActionDef{u"actionBackupViews", u"Зафиксировать виды", u"Зафиксировать виды", u"", u"Views", false, false},
    MainActionDef{u"actionRestoreViews", u"Восстановить зафиксированные виды (Ctrl+`)", u"Восстановить зафиксированные виды", u"", u"Views", false, false, u"Ctrl+`"},
    // Presentation.
    MainActionDef{u"actionAddBand", u"Добавить планку", u"Добавить планку", u"", u"Table", false, false},
    MainActionDef{u"actionDeleteBand", u"Удалить планку", u"Удалить планку", u"", u"Table", false, false},
    MainActionDef{u"actionTableGroups", u"Группировки", u"Группировки", u"", u"Table", false, true},
    MainActionDef{u"actionTableHeader", u"Заголовок таблицы", u"Заголовок таблицы", u"", u"Table", false, true},
    MainActionDef{u"actionTableFooter", u"Нижняя часть таблицы", u"Нижняя часть таблицы", u"", u"Table", false, true},
    MainActionDef{u"actionTableIndicator", u"Индикатор строки", u"Индикатор строки", u"", u"Table", false, true},
    MainActionDef{u"actionTableBands", u"Объединения колонок", u"Объединения колонок", u"", u"Table", false, true},
    MainActionDef{u"actionSetupDetails", u"Вид деталей", u"Вид деталей", u"Ctrl+Q", u"Table", false, false},
    // Styles.
    MainActionDef{u"actionMenuSelectStyles", u"Выбрать стиль", u"Выбрать стиль", u"", u"Menu", false, false},
    MainActionDef{u"actionSaveTableStyle", u"", u"", u"", u"Styles", false, false},
    MainActionDef{u"actionLoadStyle", u"", u"", u"", u"Styles", false, false},
    MainActionDef{u"actionSetTableStyle", u"ОС Стиль", u"ОС Стиль", u"", u"Styles", false, true},
    MainActionDef{u"actionStyleUseNative", u"", u"", u"", u"Styles", false, false},
    // Word search and filters.
    MainActionDef{u"actionSearchMakeWords", u"", u"", u"Ctrl+Alt+Z", u"Search", true, false},
    MainActionDef{u"actionSearchMakeFieldList", u"", u"", u"", u"Search", true, false},
    MainActionDef{u"actionSearchExecute", u"Найти", u"Найти", u"", u"Search", true, false},
    MainActionDef{u"actionMenuFilterForm", u"Расширенный фильтр", u"Расширенный фильтр", u"F8", u"Menu", false, false},
    MainActionDef{u"actionLoadFilter", u"", u"", u"F10", u"Filter", false, false},
    MainActionDef{u"actionSaveFilter", u"", u"", u"F11", u"Filter", false, false},
    MainActionDef{u"actionMakeFilter", u"", u"", u"Ctrl+Alt+G", u"Filter", true, false},
    MainActionDef{u"actionConnectFilter", u"", u"", u"", u"Filter", true, false},
    MainActionDef{u"actionDisconnectFilter", u"", u"", u"", u"Filter", true, false},
    // Orders.
    MainActionDef{u"actionShowOrders", u"Заказы", u"Заказы", u"Ctrl+O", u"Orders", false, false},
    MainActionDef{u"actionOrderShowCurrent", u"", u"", u"", u"Orders", false, false},
    MainActionDef{u"actionAddToOrder", u"", u"", u"", u"Orders", false, false},
    MainActionDef{u"actionMenuItemAddToOrder", u"Добавить в заказ", u"Добавить в заказ", u"Ctrl+W", u"Menu", false, false},
    // Guides.
    MainActionDef{u"actionMenuWizardAdd", u"Добавить ГИД", u"Добавить ГИД", u"", u"Menu", false, false},
    MainActionDef{u"actionWizardSetup", u"Настройка ГИДа", u"Настройка ГИДа", u"F3", u"Wizard", false, false},
    MainActionDef{u"actionMenuWizardToOrderSetup", u"Настройка формирования полей заказа", u"Настройка формирования полей заказа", u"Ctrl+Alt+W", u"Menu", false, false},
    // Plug-ins, import, export and printing.
    MainActionDef{u"actionServiceLoadPlugins", u"", u"", u"", u"Services", false, false},
    MainActionDef{u"actionMenuInport1C", u"Импорт из 1С", u"Импорт из 1С", u"", u"Menu", false, false},
    MainActionDef{u"actionExportToExcel", u"Отправить в Excel", u"Отправить в Excel", u"Ctrl+Alt+E", u"Export", false, false},
    MainActionDef{u"actionMenuExportToXML", u"Отправить в XML", u"Отправить в XML", u"", u"Menu", false, false},
    MainActionDef{u"actionMenuPrintCatalog", u"Распечатать каталог", u"Распечатать каталог", u"Ctrl+P", u"Menu", false, false},
};
// clang-format on

} // namespace

// Hands out a view of the table and copies nothing. kActions is a constexpr array at namespace
// scope, so it has static storage, and its texts are string literals. The span, its rows and their
// char16_t pointers therefore stay valid for the whole run, and a caller may keep a pointer to a
// row. The rows come out in the order they are written above, and that order carries meaning:
// actionUpdateRecord stands before actionSaveDB, so moving or sorting rows can change which action
// wins a key that two rows claim.
std::span<const MainActionDef> mainActionTable()
{
    // The span takes its length from the array, and the array takes its own from the initialiser
    // list. Adding or removing a row therefore needs no count to be changed here, in
    // findMainAction or in the header. The elements are const, so a caller can't switch a row's
    // enabled flag through the span; the table holds only the starting state, and later changes
    // belong to the QAction made from the row.
    return kActions;
}

// Looks a row up by its exact objectName with a linear scan from the top. The match is
// case-sensitive and covers the whole name: "actionAbout" finds its row, while "actionabout" or
// "About" gives nullptr. Names have to be passed exactly as the table spells them, whatever that
// spelling is. Only the name column is compared, so a caption such as "Выход" never finds a row.
// The caller must test the result before reading it, must not delete it, and may keep it, because
// it points into the static table.
const MainActionDef *findMainAction(const QString &name)
{
    // The loop variable has to stay a reference. The function returns its address, and with a
    // reference that is the address of the array element itself; with a copy it would be the
    // address of a local that is gone once the function returns. If two rows ever had the same
    // name, the upper one would be returned and the lower one could not be reached through this
    // lookup, so each new row needs a name of its own.
    for (const MainActionDef &def : kActions) {
        // The view is needed because name is a QString and def.name a bare char16_t pointer.
        // QStringView measures the text up to its terminating zero and refers to it in place, so
        // each comparison works on the characters, not on the pointers, and no temporary QString
        // is allocated for the rows passed on the way. For "actionMenuExit" the first row fails,
        // the second matches, and the scan ends there.
        if (name == QStringView(def.name))
            return &def;
    }
    // Reached only after every row has been compared. An empty or null name also ends here, since
    // no row has an empty name. An unknown name is an ordinary answer and not an error: nothing is
    // logged or thrown, so a mistyped name shows up only in what the caller does with nullptr.
    return nullptr;
}

} // namespace vellumix
