/* qov3_32w: client interface of the ravelink workshop-network protocol library.
 *
 * Every interface is a table of virtual operations in a fixed slot order, so that clients
 * built with other toolchains can call them by position. The deleting destructor is declared
 * as an ordinary virtual operation (DeletingDestructor) at the slot the table gives it; the C++
 * destructors are protected and non-virtual, because a C++ virtual destructor would take two
 * slots under the Itanium ABI and shift every later operation. Clients free objects with
 * Delete() (slot 0), never with delete.
 *
 * Strings are NUL-terminated UTF-16 (QOVCHAR); booleans are 32-bit integers.
 */
#ifndef QOV3_H
#define QOV3_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "qov3_fields.h"

#if defined(_WIN32) && !defined(_WIN64)
/* On 32-bit Windows every slot and export uses __stdcall, so a caller built with another compiler
   pushes arguments and cleans the stack the same way. On 64-bit Windows and other platforms the
   macro is empty and the platform's single default convention applies. */
#define QOVCALL __stdcall
#else
#define QOVCALL
#endif

#if defined(_WIN32)
#if defined(QOV3_BUILD)
/* When the library itself is built (QOV3_BUILD defined), the functions are exported. Clients that
   include the same header get the dllimport branch below. */
#define QOVAPI_EXPORT __declspec(dllexport)
#else
#define QOVAPI_EXPORT __declspec(dllimport)
#endif
#else
/* Outside Windows, default visibility keeps the exports visible even if the library is compiled
   with hidden visibility as its default. */
#define QOVAPI_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
/* In C++, extern "C" keeps the exported names unmangled, so C clients and other toolchains can
   link against them by name. */
#define QOVAPI extern "C" QOVAPI_EXPORT
#else
#define QOVAPI QOVAPI_EXPORT
#endif

#ifdef __cplusplus
/* In C++ each enum gets int32_t as its fixed underlying type, so its values cross the interface as
   4 bytes. In C the enum's representation is left to the compiler. */
#define QOV_ENUM(name) enum name : int32_t
#else
#define QOV_ENUM(name) enum name
#endif

/* Text is carried as char16_t code units in both C and C++, so every string parameter is a pointer
   to UTF-16 rather than to wchar_t, whose width differs between platforms. */
typedef char16_t QOVCHAR;
/* Booleans cross as a 32-bit integer instead of C++ bool, whose size is not fixed across
   compilers. */
typedef int32_t QOVBOOL;
/* Because 0 and -1 to -3 are reserved as markers, the epoch second itself and the three seconds
   before it cannot be passed as real times. */
typedef int64_t QOVTIME; /* seconds since 1970 UTC; 0 no time, -1 empty, -2 any, -3 now (input) */

/* Window handle of the library's message layer (stands where a Win32 HWND stood). */
typedef struct QovWindow_* QOVHWND;
/* Module instance given to CreateQovService. */
typedef void* QOVHINSTANCE;

/* GetState (slot 7) returns these values by position: LOST 0, NOT_CONNECTED 1, CONNECTED 2,
   LOGGED_IN 3, DATA_WAITING 4. Reordering the names would change their meaning for clients built
   earlier. */
QOV_ENUM(QOV_STATE) { LOST, NOT_CONNECTED, CONNECTED, LOGGED_IN, DATA_WAITING };

QOV_ENUM(QOV_NOTIFY) {
    /* Reasons handed to a QOVPROC callback. QOV_CONNECT to QOV_ERROR take 0 to 4 implicitly.
       QOV_MESSAGE_WAITING is pinned to 5, so it keeps that value even if a member is inserted
       before it. */
    QOV_CONNECT,
    QOV_CONNECTION_LOST,
    QOV_DATA_WAITING,
    QOV_ALL_SENT,
    QOV_ERROR,
    QOV_MESSAGE_WAITING = 5
};

/* Values 0 to 3 are fixed by position. GetObjType on IQovData (slot 2) and on IQovSend (slot 19)
   both return this type. */
QOV_ENUM(QOV_OBJ_TYPE) { GENERIC_OBJ, FILE_OBJ, ORDER_OBJ, VEHICLE_OBJ };

/* Argument of BytesInBuffer (slot 11): RECV_BUF is 0 and SEND_BUF is 1. */
QOV_ENUM(QOV_BUFFER) { RECV_BUF, SEND_BUF };

/* Broken-down local time exchanged by QovSplitTime / QovMakeTime: exactly these nine integers. */
struct QOVTM {
    /* The names and order are those of the standard C struct tm's nine members, but each member is
       int32_t, so the struct is 36 bytes with no padding on every platform. */
    int32_t tm_sec;
    int32_t tm_min;
    int32_t tm_hour;
    int32_t tm_mday;
    int32_t tm_mon;
    int32_t tm_year;
    int32_t tm_wday;
    int32_t tm_yday;
    int32_t tm_isdst;
};

/* Record sizes in bytes (UTF-16LE on the wire). */
enum {
    /* Counted in characters, unlike the byte sizes below. The field tables place fields inside
       this 1847-character block, which takes 3694 bytes as UTF-16LE. For example, the highest
       order field ends at 1389 + 40 = 1429. */
    QOV_DATA_CHARS = 1847,
    /* The remaining sizes are byte counts of UTF-16LE records, so 80 bytes is 40 characters, and
       the reference record's 142 bytes is 71 characters. */
    QOV_HEADER_SIZE = 80,
    QOV_REFERENCE_SIZE = 142,
    /* The plain send record is 402 bytes (201 characters), and 4096 bytes is the ceiling for a
       send record. */
    QOV_SEND_SIZE = 402,
    QOV_SEND_MAX_SIZE = 4096,
    /* A message record is 250 bytes, that is 125 UTF-16 characters. */
    QOV_MESSAGE_SIZE = 250
};

#ifdef __cplusplus

/* These forward declarations let the callback type and the interfaces name each other before they
   are defined. For example, IQovServ returns IQovSend and IQovMessage pointers. */
struct IQovServ;
struct IQovSend;
struct IQovHeader;
struct IQovReference;
struct IQovData;
struct IQovMessage;

/* This is the callback type that SetCallBack (slot 15) takes together with a User pointer. It must
   be declared with QOVCALL, or on 32-bit Windows caller and callee would disagree about who cleans
   the stack. */
typedef void(QOVCALL* QOVPROC)(void* User, IQovServ* pServ, QOV_NOTIFY Reason);
/* SAVEPROC and LOADPROC are the stream callbacks for IQovSend::SaveTo and LoadFrom (slots 20 and
   21). Each gets a raw buffer and a 32-bit length and returns a 32-bit integer. */
typedef int32_t(QOVCALL* SAVEPROC)(void* User, const void* Data, int32_t len);
typedef int32_t(QOVCALL* LOADPROC)(void* User, void* Data, int32_t len);

/* Interfaces are never destroyed through C++ delete: their destructor slot is
 * DeletingDestructor, so the C++ destructor stays protected and non-virtual. */
#define QOV_INTERFACE_DTOR(I) \
protected:                    \
    I() = default;            \
    I(const I&) = default;    \
    I& operator=(const I&) = default; \
    ~I() = default;           \
public:

/* The slot comments must match the declaration order exactly. Inserting, removing or reordering
   any operation moves every later slot and breaks clients that call by position. */
struct IQovServ {
    virtual void QOVCALL Delete() = 0;                                                /*  0 */
    virtual int32_t QOVCALL Announce() = 0;                                           /*  1 */
    virtual int32_t QOVCALL Login() = 0;                                              /*  2 */
    virtual int32_t QOVCALL Logout() = 0;                                             /*  3 */
    virtual const QOVCHAR* QOVCALL GetDId() = 0;                                      /*  4 */
    virtual const QOVCHAR* QOVCALL GetDLoc() = 0;                                     /*  5 */
    virtual int32_t QOVCALL GetLastError() = 0;                                       /*  6 */
    virtual QOV_STATE QOVCALL GetState() = 0;                                         /*  7 */
    virtual IQovSend* QOVCALL ReadData(QOVBOOL SetReady) = 0;                         /*  8 */
    virtual int32_t QOVCALL SendData(IQovSend* sData, QOVBOOL UseHeader) = 0;         /*  9 */
    virtual int32_t QOVCALL DoSimpleQuery(QOVCHAR RefId, const QOVCHAR* pszRefStr,
                                          QOVTIME QTime, int32_t Pos) = 0;            /* 10 */
    virtual uint32_t QOVCALL BytesInBuffer(QOV_BUFFER _Type) = 0;                     /* 11 */
    virtual QOVBOOL QOVCALL IsReady() = 0;                                            /* 12 */
    virtual int32_t QOVCALL SetReady(QOVCHAR Rep, QOVTIME Since, QOVBOOL force) = 0;  /* 13 */
    virtual int32_t QOVCALL SetNotification(QOVHWND hWnd, uint32_t Msg) = 0;          /* 14 */
    virtual int32_t QOVCALL SetCallBack(void* User, QOVPROC QovCallBack) = 0;         /* 15 */
    virtual QOVBOOL QOVCALL SetAddress(const QOVCHAR* Address) = 0;                   /* 16 */
    virtual const QOVCHAR* QOVCALL GetAddress() = 0;                                  /* 17 */
    virtual IQovMessage* QOVCALL GetMessage() = 0;                                    /* 18 */
    /* The deleting destructor is an ordinary one-slot virtual operation here, so it sits at 19
       after GetMessage. A C++ virtual destructor would take two slots under the Itanium ABI. */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /* 19 */
    /* With a protected, non-virtual destructor, `delete` through an interface pointer does not
       compile for clients. With protected constructors, an interface can only exist as the base of
       an implementation class. The macro ends with public:. */
    QOV_INTERFACE_DTOR(IQovServ)
};

/* Slots 0 to 2 (Delete, Check, GetSizeOf) have the same signatures as in the reference, send and
   message interfaces. The header's own getters follow at 3 to 9 and its setters at 10 to 14, each
   returning an int32_t. */
struct IQovHeader {
    virtual void QOVCALL Delete() = 0;                                                /*  0 */
    virtual int32_t QOVCALL Check(QOVBOOL all) = 0;                                   /*  1 */
    virtual int32_t QOVCALL GetSizeOf() = 0;                                          /*  2 */
    virtual QOVCHAR QOVCALL GetId() = 0;                                              /*  3 */
    virtual const QOVCHAR* QOVCALL GetHeaderStr() = 0;                                /*  4 */
    virtual const QOVCHAR* QOVCALL GetVersion() = 0;                                  /*  5 */
    virtual const QOVCHAR* QOVCALL GetDId() = 0;                                      /*  6 */
    virtual const QOVCHAR* QOVCALL GetDLoc() = 0;                                     /*  7 */
    virtual QOVTIME QOVCALL GetTime() = 0;                                            /*  8 */
    virtual const QOVCHAR* QOVCALL GetTimeAsStr() = 0;                                /*  9 */
    virtual int32_t QOVCALL SetId(QOVCHAR _Id) = 0;                                   /* 10 */
    virtual int32_t QOVCALL SetVersion(const QOVCHAR* pszVers) = 0;                   /* 11 */
    virtual int32_t QOVCALL SetDId(const QOVCHAR* pszDId) = 0;                        /* 12 */
    virtual int32_t QOVCALL SetDLoc(const QOVCHAR* pszDLoc) = 0;                      /* 13 */
    virtual int32_t QOVCALL SetTime(QOVTIME SendTime) = 0;                            /* 14 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /* 15 */
    QOV_INTERFACE_DTOR(IQovHeader)
};

struct IQovReference {
    virtual void QOVCALL Delete() = 0;                                                /*  0 */
    virtual int32_t QOVCALL Check(QOVBOOL all) = 0;                                   /*  1 */
    virtual int32_t QOVCALL GetSizeOf() = 0;                                          /*  2 */
    virtual QOVCHAR QOVCALL GetId() = 0;                                              /*  3 */
    virtual const QOVCHAR* QOVCALL GetReferenceIdStr() = 0;                           /*  4 */
    virtual const QOVCHAR* QOVCALL GetReferenceStr() = 0;                             /*  5 */
    virtual const QOVCHAR* QOVCALL GetKbaNr() = 0;                                    /*  6 */
    virtual const QOVCHAR* QOVCALL GetCustNr() = 0;                                   /*  7 */
    /* Like the PLATE field kind, the licence plate getter takes a skip flag that the other text
       getters lack. */
    virtual const QOVCHAR* QOVCALL GetLicPlate(QOVBOOL skip) = 0;                     /*  8 */
    virtual const QOVCHAR* QOVCALL GetIdentNr() = 0;                                  /*  9 */
    virtual const QOVCHAR* QOVCALL GetOrder() = 0;                                    /* 10 */
    virtual int32_t QOVCALL SetId(QOVCHAR Id) = 0;                                    /* 11 */
    virtual int32_t QOVCALL SetIdAndStr(QOVCHAR Id, const QOVCHAR* RefStr) = 0;       /* 12 */
    virtual int32_t QOVCALL SetKbaNr(const QOVCHAR* pszKbaNr) = 0;                    /* 13 */
    virtual int32_t QOVCALL SetCustNr(const QOVCHAR* pszCustNr) = 0;                  /* 14 */
    virtual int32_t QOVCALL SetLicPlate(const QOVCHAR* pszPlate) = 0;                 /* 15 */
    virtual int32_t QOVCALL SetIdentNr(const QOVCHAR* pszIdent) = 0;                  /* 16 */
    virtual int32_t QOVCALL SetOrder(const QOVCHAR* pszOrder) = 0;                    /* 17 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /* 18 */
    QOV_INTERFACE_DTOR(IQovReference)
};

/* Slots 0-6. The deleting destructor follows the last operation of the concrete interface:
 * slot 7 for a plain data block (declared by its class), 9 for a file, 139 for an order,
 * 135 for a vehicle. */
struct IQovData {
    /* The base declares only the seven operations every data kind shares. It has no
       DeletingDestructor, because that slot must come after each concrete interface's last
       operation. */
    virtual void QOVCALL Delete() = 0;                                                /*  0 */
    virtual int32_t QOVCALL Check(QOVBOOL all) = 0;                                   /*  1 */
    virtual QOV_OBJ_TYPE QOVCALL GetObjType() = 0;                                    /*  2 */
    virtual uint32_t QOVCALL GetDataLen() = 0;                                        /*  3 */
    /* Both counts are in QOVCHAR elements, so a buffer for a whole order or vehicle block holds
       QOV_DATA_CHARS elements, which is twice that many bytes. */
    virtual int32_t QOVCALL GetData(QOVCHAR* pData, uint32_t numberOfElements) = 0;   /*  4 */
    virtual int32_t QOVCALL SetData(const QOVCHAR* pData, uint32_t numberOfElements) = 0; /* 5 */
    virtual QOVCHAR* QOVCALL GetDataPtr() = 0;                                        /*  6 */
    QOV_INTERFACE_DTOR(IQovData)
};

/* The file interface adds two operations at 7 and 8, which puts its deleting destructor at 9.
   GetFileName takes a caller buffer without a size argument. */
struct IQovFile : IQovData {
    virtual int32_t QOVCALL GetFileName(QOVCHAR* pStr) = 0;                           /*  7 */
    virtual int32_t QOVCALL SetFileName(const QOVCHAR* path) = 0;                     /*  8 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /*  9 */
    QOV_INTERFACE_DTOR(IQovFile)
};

/* One pure virtual declaration per slot, generated from the field tables.
 * Text getters with a caller buffer write at most the field width plus NUL; the display-text
 * getters (...AsStr) write "dd.mm.yyyy hh:mm:ss" and need 20 characters. */
#define QOV_PURE_TEXT(N, p, w, a, b)                                        \
    virtual int32_t QOVCALL Get##N(QOVCHAR* pStr) = 0;                      \
    virtual int32_t QOVCALL Set##N(const QOVCHAR* value) = 0;
/* The plate getter differs from TEXT only by the extra skip flag. Each entry still declares two
   slots, getter first, then setter. */
#define QOV_PURE_PLATE(N, p, w, a, b)                                       \
    virtual int32_t QOVCALL Get##N(QOVCHAR* pStr, QOVBOOL skip) = 0;        \
    virtual int32_t QOVCALL Set##N(const QOVCHAR* value) = 0;
/* KBA and TWOFORM entries produce the same two signatures as TEXT. Their different handling lives
   only in the implementation, so they take the same two slots. */
#define QOV_PURE_KBA(N, p, w, a, b) QOV_PURE_TEXT(N, p, w, a, b)
#define QOV_PURE_TWOFORM(N, p, w, a, b) QOV_PURE_TEXT(N, p, w, a, b)
/* A TIME entry takes two slots. Its display text is declared by a separate ASSTR entry wherever
   the table lists one. */
#define QOV_PURE_TIME(N, p, w, a, b)                                        \
    virtual QOVTIME QOVCALL Get##N() = 0;                                   \
    virtual int32_t QOVCALL Set##N(QOVTIME t) = 0;
/* A TIME3 entry takes three consecutive slots in the order Get, GetAsStr, Set. For example, the
   vehicle's VehTime occupies 19, 20 and 21. */
#define QOV_PURE_TIME3(N, p, w, a, b)                                       \
    virtual QOVTIME QOVCALL Get##N() = 0;                                   \
    virtual int32_t QOVCALL Get##N##AsStr(QOVCHAR* pStr) = 0;               \
    virtual int32_t QOVCALL Set##N(QOVTIME t) = 0;
/* An ASSTR entry takes a single slot with no setter and reuses the position of a TIME field. For
   example, NextInspection's ASSTR at slot 76 comes before its TIME pair at 77/78, because table
   order, not kind, decides the slot. */
#define QOV_PURE_ASSTR(N, p, w, a, b) virtual int32_t QOVCALL Get##N##AsStr(QOVCHAR* pStr) = 0;
/* Numbers cross as int32_t, although the field table stores them in 4 characters. */
#define QOV_PURE_NUMBER(N, p, w, a, b)                                      \
    virtual int32_t QOVCALL Get##N() = 0;                                   \
    virtual int32_t QOVCALL Set##N(int32_t value) = 0;
#define QOV_PURE_FLAG(N, p, w, a, b)                                        \
    virtual QOVBOOL QOVCALL Get##N() = 0;                                   \
    virtual int32_t QOVCALL Set##N(QOVBOOL value) = 0;
/* A character field is passed as one UTF-16 code unit. STATE and RESULT reuse this signature, so
   each again takes two slots. */
#define QOV_PURE_CHAR(N, p, w, a, b)                                        \
    virtual QOVCHAR QOVCALL Get##N() = 0;                                   \
    virtual int32_t QOVCALL Set##N(QOVCHAR value) = 0;
#define QOV_PURE_STATE(N, p, w, a, b) QOV_PURE_CHAR(N, p, w, a, b)
#define QOV_PURE_RESULT(N, p, w, a, b) QOV_PURE_CHAR(N, p, w, a, b)
/* Amounts cross as double, 8 bytes wide in the common ABIs, although each amount is stored as 8
   characters in the block. */
#define QOV_PURE_AMOUNT(N, p, w, a, b)                                      \
    virtual double QOVCALL Get##N() = 0;                                    \
    virtual int32_t QOVCALL Set##N(double value) = 0;
/* A PREDICATE entry takes one slot and uses the table name directly, without a Get prefix. For
   example, the entry for OrderIsStarted declares OrderIsStarted(). */
#define QOV_PURE_PREDICATE(N, p, w, a, b) virtual QOVBOOL QOVCALL N() = 0;
/* The dispatcher pastes the kind into a macro name. X(TEXT, OrderDId, …) becomes QOV_PURE_TEXT,
   which declares GetOrderDId and SetOrderDId. Position, width, a and b are ignored here and matter
   only to the implementation. */
#define QOV_PURE(kind, N, p, w, a, b) QOV_PURE_##kind(N, p, w, a, b)

struct IQovOrder : IQovData {
    /* The order table expands to slots 7 to 138, which is 132 slots. The deleting destructor must
       stay immediately after them at 139. */
    QOV_ORDER_FIELDS(QOV_PURE)                                                        /* 7-138 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /* 139 */
    QOV_INTERFACE_DTOR(IQovOrder)
};

struct IQovVehicle : IQovData {
    /* The vehicle table fills slots 7 to 134, which is 128 slots, so its deleting destructor lands
       at 135. */
    QOV_VEHICLE_FIELDS(QOV_PURE)                                                      /* 7-134 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /* 135 */
    QOV_INTERFACE_DTOR(IQovVehicle)
};

/* The three library-internal operations follow the deleting destructor at 22, so they do not shift
   any slot that clients call. */
struct IQovSend {
    virtual void QOVCALL Delete() = 0;                                                /*  0 */
    virtual int32_t QOVCALL Check(QOVBOOL all) = 0;                                   /*  1 */
    virtual IQovHeader* QOVCALL GetHeader() = 0;                                      /*  2 */
    virtual int32_t QOVCALL SetHeader(IQovHeader* Header) = 0;                        /*  3 */
    virtual IQovReference* QOVCALL GetReference() = 0;                                /*  4 */
    virtual int32_t QOVCALL SetReference(IQovReference* Ref) = 0;                     /*  5 */
    virtual int32_t QOVCALL GetSizeOf() = 0;                                          /*  6 */
    virtual QOVCHAR QOVCALL GetOperation() = 0;                                       /*  7 */
    virtual int32_t QOVCALL SetOperation(QOVCHAR Oper) = 0;                           /*  8 */
    virtual const QOVCHAR* QOVCALL GetOperationStr() = 0;                             /*  9 */
    virtual int32_t QOVCALL GetPos() = 0;                                             /* 10 */
    virtual int32_t QOVCALL SetPos(int32_t Pos) = 0;                                  /* 11 */
    virtual const QOVCHAR* QOVCALL GetResult() = 0;                                   /* 12 */
    virtual int32_t QOVCALL SetResult(const QOVCHAR* Result) = 0;                     /* 13 */
    virtual QOVCHAR QOVCALL GetDataType() = 0;                                        /* 14 */
    virtual int32_t QOVCALL SetDataType(QOVCHAR DType) = 0;                           /* 15 */
    virtual int32_t QOVCALL GetDataLen() = 0;                                         /* 16 */
    virtual IQovData* QOVCALL CreateData() = 0;                                       /* 17 */
    virtual int32_t QOVCALL SetData(IQovData* Data) = 0;                              /* 18 */
    virtual QOV_OBJ_TYPE QOVCALL GetObjType() = 0;                                    /* 19 */
    /* SaveTo and LoadFrom take the SAVEPROC and LOADPROC callbacks together with the User pointer
       to hand them. */
    virtual int32_t QOVCALL SaveTo(SAVEPROC fs, void* User) = 0;                      /* 20 */
    virtual int32_t QOVCALL LoadFrom(LOADPROC fl, void* User) = 0;                    /* 21 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /* 22 */
    /* library-internal */
    virtual QOVBOOL QOVCALL IsEqual(IQovSend* other) = 0;                             /* 23 */
    virtual QOVBOOL QOVCALL Precedes(IQovSend* other) = 0;                            /* 24 */
    virtual int32_t QOVCALL SetDataLen(int32_t len) = 0;                              /* 25 */
    QOV_INTERFACE_DTOR(IQovSend)
};

/* The message interface shares slots 0 to 4 with the send interface's Delete, Check, GetHeader and
   SetHeader pattern, then adds its number, type and text getters before its destructor at 8. */
struct IQovMessage {
    virtual void QOVCALL Delete() = 0;                                                /*  0 */
    virtual int32_t QOVCALL Check(QOVBOOL all) = 0;                                   /*  1 */
    virtual IQovHeader* QOVCALL GetHeader() = 0;                                      /*  2 */
    virtual int32_t QOVCALL SetHeader(IQovHeader* Header) = 0;                        /*  3 */
    virtual int32_t QOVCALL GetSizeOf() = 0;                                          /*  4 */
    virtual int32_t QOVCALL GetNumber() = 0;                                          /*  5 */
    virtual QOVCHAR QOVCALL GetType() = 0;                                            /*  6 */
    virtual const QOVCHAR* QOVCALL GetText() = 0;                                     /*  7 */
    virtual void QOVCALL DeletingDestructor(uint32_t flags) = 0;                      /*  8 */
    QOV_INTERFACE_DTOR(IQovMessage)
};

#else /* C clients see opaque interface pointers */
/* In C the interfaces are incomplete types. A C client can hold these pointers and pass them to
   the exported functions, but no operation is declared for C. */
typedef struct IQovServ IQovServ;
typedef struct IQovSend IQovSend;
typedef struct IQovHeader IQovHeader;
typedef struct IQovReference IQovReference;
typedef struct IQovData IQovData;
typedef struct IQovFile IQovFile;
typedef struct IQovOrder IQovOrder;
typedef struct IQovVehicle IQovVehicle;
typedef struct IQovMessage IQovMessage;
/* These typedefs let C code write QOVTM and the enum names without the struct or enum keyword, as
   C++ allows. */
typedef struct QOVTM QOVTM;
typedef enum QOV_STATE QOV_STATE;
typedef enum QOV_NOTIFY QOV_NOTIFY;
typedef enum QOV_OBJ_TYPE QOV_OBJ_TYPE;
typedef enum QOV_BUFFER QOV_BUFFER;
#endif

/* Exports (C linkage). */
QOVAPI IQovServ* QOVCALL CreateQovService(QOVHINSTANCE hInstance, const QOVCHAR* DId,
                                          const QOVCHAR* DLoc, QOVCHAR DiQual, QOVCHAR DoQual,
                                          int32_t Prio, const QOVCHAR* pszKey,
                                          const QOVCHAR* Info, QOVCHAR Resend,
                                          QOVTIME ResendSince, QOVBOOL LoginOnActive,
                                          QOVBOOL Debug);
QOVAPI IQovSend* QOVCALL CreateQovSend(IQovSend* from);
QOVAPI IQovHeader* QOVCALL CreateQovHeader(IQovHeader* from);
QOVAPI IQovReference* QOVCALL CreateQovReference(IQovReference* from);
QOVAPI IQovData* QOVCALL CreateQovData(const QOVCHAR* pData, uint32_t len);
QOVAPI IQovFile* QOVCALL CreateQovFile(const QOVCHAR* path);
QOVAPI IQovOrder* QOVCALL CreateQovOrder(IQovOrder* from);
QOVAPI IQovVehicle* QOVCALL CreateQovVehicle(IQovVehicle* from);
/* These free functions use C linkage and QOVCALL like the factories above. The time helpers
   exchange QOVTIME values and QOVTM pointers. */
QOVAPI int32_t QOVCALL QovCmp(IQovSend* a, IQovSend* b);
QOVAPI QOVTIME QOVCALL QovGetNetTime(const QOVCHAR* field);
QOVAPI int32_t QOVCALL QovSetNetTime(QOVCHAR* field, QOVTIME t);
QOVAPI QOVTIME QOVCALL QovMakeQueryTime(int32_t months);
/* QovSplitTime and QovMakeTime are the two conversions between QOVTIME and the nine-field QOVTM. */
QOVAPI struct QOVTM* QOVCALL QovSplitTime(QOVTIME t);
QOVAPI QOVTIME QOVCALL QovMakeTime(struct QOVTM* tm);

#endif
