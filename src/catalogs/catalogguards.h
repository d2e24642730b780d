#pragma once
// The five password checks of a catalog and the two unlock flags of the main window they keep:
// ChangeUnlocked (the change password was given since this catalog was opened) and
// ProtectedUnlocked (protected columns are shown). Every check is the common one: no stored
// password lets the operation go ahead unasked; otherwise the prompt is shown, "Отмена" refuses
// silently, a wrong text shows "Неверный пароль" and refuses.

#include <QString>

namespace vellumix {

class CatalogParameters;
class MessageSink;
class PasswordPrompt;

class CatalogGuards final
{
public:
    CatalogGuards(PasswordPrompt &prompt, MessageSink &messages);
    Q_DISABLE_COPY_MOVE(CatalogGuards)

    bool changeUnlocked() const { return m_changeUnlocked; }
    bool protectedUnlocked() const { return m_protectedUnlocked; }
    void setChangeUnlocked(bool on) { m_changeUnlocked = on; }
    void setProtectedUnlocked(bool on) { m_protectedUnlocked = on; }
    // The action "Защищенные колонки" is enabled while protected columns are locked.
    bool showHiddenColumnsEnabled() const { return !m_protectedUnlocked; }

    // The common check against one stored password (digest or plain).
    bool check(const QString &storedPassword);

    // Opening a catalog: PasswordDBAccess, asked only when another catalog than the open one is
    // opened (a reload never asks).
    bool mayOpen(const CatalogParameters &params, bool reload);
    // After a successful opening: another catalog starts locked; then a catalog without
    // PasswordDBHiddenColumns shows its protected columns at once.
    void catalogOpened(const CatalogParameters &params, bool reload);

    // Showing the settings dialog: PasswordDBSetup, asked each time.
    bool maySetup(const CatalogParameters &params);
    // The three "Отправить" actions: PasswordDBExport, asked each time.
    bool mayExport(const CatalogParameters &params);
    // A cell is about to enter edit mode. Allowed when PasswordDBChange is empty or the change
    // password was given. Otherwise this edit is refused and the prompt is shown; the right
    // password sets ChangeUnlocked, so the next edit is allowed.
    bool mayEditCell(const CatalogParameters &params);
    // actionMenuShowHiddenColumns: true when it unlocked the protected columns now (the caller
    // disables the action and reloads the catalog); false when they were unlocked already, the
    // catalog has no such password, or the check failed.
    bool unlockProtectedColumns(const CatalogParameters &params);

private:
    PasswordPrompt &m_prompt;
    MessageSink &m_messages;
    bool m_changeUnlocked = false;
    bool m_protectedUnlocked = false;
};

} // namespace vellumix
