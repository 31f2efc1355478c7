// The library's exported functions: the only symbols visible outside it.
#define QOVAPI __attribute__((visibility("default")))

#include "cqovattr.h"
#include "cqovnode.h"
#include "cqovpars.h"
#include "qovmessage.h"
#include "qovx32.h"

#include <new>

extern "C" {

QOVAPI CQovPars* CreateParser(void)
{
    return new (std::nothrow) qovx::CQovParsImpl();
}

QOVAPI CQovNode* CreateNode(const char* name)
{
    if (!name)
        return nullptr;
    try {
        return qovx::CQovNodeImpl::createElement(name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QOVAPI CQovAttr* CreateAttribute(const char* name, const char* value)
{
    if (!name || !value)
        return nullptr;
    return new (std::nothrow) qovx::CQovAttrImpl(name, value);
}

QOVAPI void QovxSetMessageHook(QovxMessageHook hook, void* context)
{
    qovx::setMessageHook(hook, context);
}

}  // extern "C"
