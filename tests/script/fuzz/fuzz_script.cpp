// libFuzzer target: any text through the lexer, the compiler and the interpreter (as a guide script
// with String variables, and as an order formula). Must never crash, leak or hang.

#include "script/formula.h"
#include "script/scriptengine.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    vellumix::ScriptEngine engine;
    engine.setStepBudget(200'000);
    engine.setMaxDepth(300);
    engine.setLocale(QLocale::c());
    engine.setWriteHandler([](const QString &) {});
    engine.setScript(text);
    engine.declareString(u"Wizard_wizardFld1"_s, u"12"_s);
    engine.declareString(u"Master_tblCurrent5"_s, u"150"_s);
    engine.declareString(u"TableType"_s, QString());
    engine.run();
    engine.value(u"Wizard_wizardFld1"_s);
    engine.value(u"TableType"_s);
    if (size < 512)
        vellumix::evaluateOrderFormula(
            u"="_s + text, {{u"Master.tblCurrent5"_s, u"150"_s}, {u"Wizard.x"_s, u"3"_s}}, QLocale::c());
    return 0;
}
