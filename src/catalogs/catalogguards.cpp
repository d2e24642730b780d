// The password checks of a catalog.

#include "catalogs/catalogguards.h"

#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/passwordprompt.h"
#include "catalogs/texts.h"
#include "platform/messages.h"

namespace vellumix {

// Decides whether the password-protected operations of a catalog may go ahead. Most gates read one
// stored password from the catalog's parameters and hand it to check(), which compares it with
// what the prompt returns. Two flags remember an unlock between calls, so catalogOpened() has to
// follow an opening for another catalog to start locked.
PasswordPrompt::~PasswordPrompt() = default;

// Plays back queued answers in order. The call is counted even when the queue is empty, and an
// empty queue reads as a cancelled prompt.
std::optional<QString> ScriptedPasswordPrompt::askPassword()
{
    ++m_asked;
    if (m_answers.empty())
        return std::nullopt;
    // Copied, not referenced, because pop_front() destroys the element before its text is
    // returned.
    const Answer a = m_answers.front();
    m_answers.pop_front();
    if (!a.accepted)
        return std::nullopt;
    return a.text;
}

CatalogGuards::CatalogGuards(PasswordPrompt &prompt, MessageSink &messages)
    : m_prompt(prompt), m_messages(messages)
{}

bool CatalogGuards::check(const QString &storedPassword)
{
    if (storedPassword.isEmpty())
        return true;
    const std::optional<QString> entered = m_prompt.askPassword();
    if (!entered)
        return false;
    if (passworddigest::matches(*entered, storedPassword))
        return true;
    m_messages.show(texts::wrongPassword(), MessageSink::errorCaption(), MessageSink::Icon::Error,
                    MessageSink::Buttons::Ok);
    return false;
}

bool CatalogGuards::mayOpen(const CatalogParameters &params, bool reload)
{
    if (reload)
        return true;
    return check(params.read(param::PasswordDBAccess));
}

void CatalogGuards::catalogOpened(const CatalogParameters &params, bool reload)
{
    // A reload skips this, so what the user unlocked survives a rebuild of the same catalog.
    if (!reload) {
        m_changeUnlocked = false;
        m_protectedUnlocked = false;
    }
    // Also runs on a reload, so a catalog whose password has been emptied shows its columns then.
    // The flag is only raised here, never lowered.
    if (params.read(param::PasswordDBHiddenColumns).isEmpty())
        m_protectedUnlocked = true;
}

bool CatalogGuards::maySetup(const CatalogParameters &params)
{
    return check(params.read(param::PasswordDBSetup));
}

bool CatalogGuards::mayExport(const CatalogParameters &params)
{
    return check(params.read(param::PasswordDBExport));
}

bool CatalogGuards::mayEditCell(const CatalogParameters &params)
{
    if (m_changeUnlocked)
        return true;
    const QString stored = params.read(param::PasswordDBChange);
    if (stored.isEmpty())
        return true;
    // This edit stays refused either way; the right password opens the next one.
    m_changeUnlocked = check(stored);
    return false;
}

bool CatalogGuards::unlockProtectedColumns(const CatalogParameters &params)
{
    if (m_protectedUnlocked)
        return false;
    const QString stored = params.read(param::PasswordDBHiddenColumns);
    if (stored.isEmpty())
        return false;
    if (!check(stored))
        return false;
    m_protectedUnlocked = true;
    return true;
}

} // namespace vellumix
