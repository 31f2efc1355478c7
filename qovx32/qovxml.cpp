// The library's exported functions: the only symbols visible outside it.
#include "cqovattr.h"
#include "cqovnode.h"
#include "cqovpars.h"
#include "qovmessage.h"
#include "qovx32.h"

#include <new>

extern "C" {

// Nothrow new returns null on allocation failure instead of throwing, so the C caller sees only a
// null pointer.
QOVXAPI CQovPars* CreateParser(void)
{
    return new (std::nothrow) qovx::CQovParsImpl();
}

QOVXAPI CQovNode* CreateNode(const char* name)
{
    // A null name gives null without allocating anything.
    if (!name)
        return nullptr;
    // A bad_alloc from createElement becomes a null return, so that failure does not leave the
    // extern "C" function as an exception.
    try {
        return qovx::CQovNodeImpl::createElement(name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QOVXAPI CQovAttr* CreateAttribute(const char* name, const char* value)
{
    // Both strings are required; if either one is null, the result is null.
    if (!name || !value)
        return nullptr;
    return new (std::nothrow) qovx::CQovAttrImpl(name, value);
}

QOVXAPI void QovxSetMessageHook(QovxMessageHook hook, void* context)
{
    qovx::setMessageHook(hook, context);
}

}  // extern "C"
