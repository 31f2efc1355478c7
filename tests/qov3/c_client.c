/* A client in plain C: the header compiles as C and the operations are reached by slot. */
#include "qov3.h"

typedef void (*Slot)(void); /* the generic function pointer of C */

static Slot slot(void* object, int index)
{
    return (*(Slot**)object)[index];
}

/* SetPos (11), GetPos (10), IsEqual (23, after the destructor slot 22), Delete (0). */
int32_t c_client_send_slots(void)
{
    IQovSend* send = CreateQovSend(0);
    IQovSend* copy;
    int32_t pos, equal;
    ((int32_t(*)(void*, int32_t))slot(send, 11))(send, 7);
    pos = ((int32_t(*)(void*))slot(send, 10))(send);
    copy = CreateQovSend(send);
    equal = ((int32_t(*)(void*, void*))slot(send, 23))(send, copy);
    ((void (*)(void*))slot(copy, 0))(copy);
    ((void (*)(void*))slot(send, 0))(send);
    return equal ? pos : -1;
}

/* SetCustNr (32) and GetCustNr (31) of an order, then its deleting destructor (139). */
int32_t c_client_order_slots(QOVCHAR* out)
{
    IQovOrder* order = CreateQovOrder(0);
    int32_t rc = ((int32_t(*)(void*, const QOVCHAR*))slot(order, 32))(order, u"K100");
    rc |= ((int32_t(*)(void*, QOVCHAR*))slot(order, 31))(order, out);
    ((void (*)(void*, uint32_t))slot(order, 139))(order, 1);
    return rc;
}
