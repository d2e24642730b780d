#pragma once
// What the program settings dialog reads when it is shown and writes on "Принять", without the
// window: the dialog copies its fields into SetupModuleFields and calls accept(); tests do the same.

#include "core/settings.h"
#include "platform/registrystore.h"

#include <QString>

#include <functional>

namespace vellumix {

struct SetupModuleFields
{
    QString workSpace;             // "WorkDir"
    QString ordersDir;             // "OrdersDir"
    QString oneCFile;              // "1CFile" (its field is hidden; the value read is written back)
    QString dbAge;                 // "DBAge" (hidden as well)
    QString imageEditor;           // "ImageEditor"
    bool descriptionFirst = false; // "ShowDescriptionFirst" is exactly "yes"
};

class SetupModuleLogic final
{
    Q_DISABLE_COPY_MOVE(SetupModuleLogic)

public:
    // settings: the program settings; ordersKey: the orders window's registry key (values
    // "OrdersDir", "OrdersIniFile"); relistWorkspace: lists the catalogs again, so a changed
    // workspace takes effect at once (may be empty).
    SetupModuleLogic(ProgramSettings &settings, RegistryStore ordersKey,
                     std::function<void()> relistWorkspace = {});

    // The orders window's key: local machine, "SOFTWARE\Quorbeline\Orders".
    static RegistryStore defaultOrdersKey();

    // The fields as the dialog shows them.
    SetupModuleFields load() const;

    // "Принять": completes the folder fields with a trailing separator (so the caller shows them
    // as stored), forgets the orders window's view file when the workspace changed, writes every
    // setting, hands the orders folder to the orders key and lists the workspace again.
    void accept(SetupModuleFields &fields);

    // A folder text with a trailing separator; "" stays "" (an empty field is stored empty, and
    // the next start restores the default instead of taking the file-system root).
    static QString withTrailingSeparator(const QString &folder);

private:
    ProgramSettings &m_settings;
    RegistryStore m_ordersKey;
    std::function<void()> m_relistWorkspace;
};

} // namespace vellumix
