// qovx32 — XML results library: public interface.
//
// Objects are reached through abstract interfaces whose virtual operations stand in a fixed slot
// order: clients built with other toolchains call them by slot number, so never reorder, insert or
// remove an operation. The deleting destructor is an ordinary virtual operation in its documented
// slot (a C++ virtual destructor would take two slots under the Itanium ABI and shift the rest).
//
// Strings are NUL-terminated 8-bit ISO-8859-1 text. Returned strings belong to the object that
// returned them and stay valid until that object is changed or deleted. Booleans are 32-bit ints.
#ifndef QOVX32_H
#define QOVX32_H

#if defined(_WIN32) && !defined(_WIN64)
#define QOVX_CALL __stdcall
#else
#define QOVX_CALL
#endif

// Export marker of this library (its own name, so it goes with the protocol library's header).
#if defined(_WIN32)
#if defined(QOVX32_BUILD)
#define QOVXAPI __declspec(dllexport) QOVX_CALL
#else
#define QOVXAPI __declspec(dllimport) QOVX_CALL
#endif
#else
#define QOVXAPI __attribute__((visibility("default")))
#endif

// Result codes.
enum {
    QOVX_OK = 0,
    QOVX_ERR_INVALID = -1,        // bad argument, index out of range, wrong node kind or state
    QOVX_ERR_FILE_ACCESS = -16,   // a file to be read cannot be accessed or opened
    QOVX_ERR_NOT_ALLOWED = -20,   // element not allowed under its parent (results rules)
    QOVX_ERR_FILE_WRITE = -21,    // a file cannot be opened for (or written while) writing
    QOVX_ERR_ENCODE = -30,        // Base64 output did not fit its buffer
    QOVX_ERR_NO_MEMORY = -33,     // a work buffer cannot be allocated
    QOVX_ERR_XML = -44            // XML syntax error while loading
};

// Node type codes.
enum {
    QOVX_NODE_TEXT = 0,
    QOVX_NODE_MARKUP = 1,
    QOVX_NODE_PROLOG = 2,
    QOVX_NODE_ELEMENT = 5   // 6..47: element whose name is a results vocabulary id
};

// Output stream of the library's own run time (slots CQovPars 22, CQovNode 53); internal.
struct QovOutStream;

class CQovNode;

class CQovAttr {
public:
    virtual void QOVX_CALL Delete() = 0;                            // 0
    virtual const char* QOVX_CALL GetName() = 0;                    // 1
    virtual int QOVX_CALL SetName(const char* name) = 0;            // 2
    virtual const char* QOVX_CALL GetValue() = 0;                   // 3
    virtual int QOVX_CALL SetValue(const char* value) = 0;          // 4
    virtual void QOVX_CALL DeletingDestructor(unsigned flags) = 0;  // 5, internal

protected:
    ~CQovAttr() = default;
};

class CQovChk {
public:
    virtual void QOVX_CALL DeletingDestructor(unsigned flags) = 0;  // 0, internal
    virtual int QOVX_CALL CheckChild(CQovNode* child) = 0;          // 1
    virtual int QOVX_CALL Classify(CQovNode* node) = 0;             // 2
    virtual const char* QOVX_CALL GetErrorText() = 0;               // 3
    virtual int QOVX_CALL SetMessageMode(int mode) = 0;             // 4

protected:
    ~CQovChk() = default;
};

class CQovNode {
public:
    virtual void QOVX_CALL Delete() = 0;                                          // 0
    virtual const char* QOVX_CALL GetName() = 0;                                  // 1
    virtual int QOVX_CALL SetName(const char* name) = 0;                          // 2
    virtual int QOVX_CALL GetType() = 0;                                          // 3
    virtual CQovNode* QOVX_CALL GetParent() = 0;                                  // 4
    virtual CQovNode* QOVX_CALL GetNextSibling() = 0;                             // 5
    virtual CQovNode* QOVX_CALL GetPrevSibling() = 0;                             // 6
    virtual CQovNode* QOVX_CALL GetFirstChild() = 0;                              // 7
    virtual CQovNode* QOVX_CALL GetNextChild() = 0;                               // 8
    virtual int QOVX_CALL GetChildCount() = 0;                                    // 9
    virtual CQovNode* QOVX_CALL GetChild(int index) = 0;                          // 10
    virtual CQovNode* QOVX_CALL FindChild(const char* name, int occurrence) = 0;  // 11
    virtual int QOVX_CALL DeleteChild(int index) = 0;                             // 12
    virtual int QOVX_CALL DeleteChildByName(const char* name, int occurrence) = 0;  // 13
    virtual int QOVX_CALL InsertText(const char* text, int index) = 0;            // 14
    virtual int QOVX_CALL InsertComment(const char* text, int index) = 0;         // 15
    virtual CQovNode* QOVX_CALL InsertElement(const char* name, int index) = 0;   // 16
    virtual int QOVX_CALL InsertNode(CQovNode* node, int index) = 0;              // 17
    virtual CQovNode* QOVX_CALL FindPath(const char* path) = 0;                   // 18
    virtual int QOVX_CALL AddText(const char* text) = 0;                          // 19
    virtual int QOVX_CALL GetTextCount() = 0;                                     // 20
    virtual const char* QOVX_CALL GetText(int index) = 0;                         // 21
    virtual int QOVX_CALL SetText(const char* text, int index) = 0;               // 22
    virtual int QOVX_CALL DeleteText(int index) = 0;                              // 23
    virtual int QOVX_CALL AddComment(const char* text) = 0;                       // 24
    virtual int QOVX_CALL GetCommentCount() = 0;                                  // 25
    virtual const char* QOVX_CALL GetComment(int index) = 0;                      // 26
    virtual int QOVX_CALL SetComment(const char* text, int index) = 0;            // 27
    virtual int QOVX_CALL DeleteComment(int index) = 0;                           // 28
    virtual int QOVX_CALL AppendNode(CQovNode* node) = 0;                         // 29
    virtual CQovNode* QOVX_CALL AddElement(const char* name) = 0;                 // 30
    virtual int QOVX_CALL GetElementCount() = 0;                                  // 31
    virtual CQovNode* QOVX_CALL GetElement(int index) = 0;                        // 32
    virtual CQovNode* QOVX_CALL FindElement(const char* name, int occurrence) = 0;  // 33
    virtual int QOVX_CALL DeleteElement(int index) = 0;                           // 34
    virtual int QOVX_CALL DeleteElementByName(const char* name, int occurrence) = 0;  // 35
    virtual CQovAttr* QOVX_CALL AddAttribute(const char* name, const char* value) = 0;  // 36
    virtual int QOVX_CALL GetAttributeCount() = 0;                                // 37
    virtual CQovAttr* QOVX_CALL FindAttribute(const char* name) = 0;              // 38
    virtual CQovAttr* QOVX_CALL FindAttributeByValue(const char* value) = 0;      // 39
    virtual CQovAttr* QOVX_CALL GetAttribute(int index) = 0;                      // 40
    virtual int QOVX_CALL DeleteAttribute(int index) = 0;                         // 41
    virtual int QOVX_CALL DeleteAttributeByName(const char* name) = 0;            // 42
    virtual int QOVX_CALL DeleteAttributeByValue(const char* value) = 0;          // 43
    virtual int QOVX_CALL SaveToFile(const char* path) = 0;                       // 44
    virtual int QOVX_CALL SaveToConsole() = 0;                                    // 45
    virtual int QOVX_CALL GetLastError() = 0;                                     // 46
    virtual int QOVX_CALL EncodeData(const unsigned char* data, int length) = 0;  // 47
    virtual unsigned char* QOVX_CALL DecodeData(int index, int* length) = 0;      // 48
    virtual void QOVX_CALL DeletingDestructor(unsigned flags) = 0;                // 49, internal
    virtual int QOVX_CALL SetType(int type) = 0;                                  // 50
    virtual int QOVX_CALL TrimText(int index) = 0;                                // 51
    virtual const char* QOVX_CALL GetLastErrorText() = 0;                         // 52
    virtual int QOVX_CALL SaveToStream(QovOutStream* out) = 0;                    // 53, internal
    virtual int QOVX_CALL SetIndent(int step) = 0;                                // 54
    virtual int QOVX_CALL SetValidation(int state) = 0;                           // 55
    virtual int QOVX_CALL SetMessageMode(int mode) = 0;                           // 56
    virtual int QOVX_CALL MergeText() = 0;                                        // 57
    virtual int QOVX_CALL SetParent(CQovNode* node) = 0;                          // 58

protected:
    ~CQovNode() = default;
};

class CQovPars {
public:
    virtual void QOVX_CALL Delete() = 0;                                       // 0
    virtual int QOVX_CALL Clear() = 0;                                         // 1
    virtual int QOVX_CALL SaveToFile(const char* path) = 0;                    // 2
    virtual int QOVX_CALL SaveToConsole() = 0;                                 // 3
    virtual CQovNode* QOVX_CALL CreateDocument(const char* rootName, int mode) = 0;  // 4
    virtual CQovNode* QOVX_CALL GetRoot() = 0;                                 // 5
    virtual CQovNode* QOVX_CALL GetProlog() = 0;                               // 6
    virtual int QOVX_CALL LoadFromFile(const char* path, int mode) = 0;        // 7
    virtual int QOVX_CALL LoadFromBuffer(const char* text) = 0;                // 8
    virtual int QOVX_CALL SetIgnoreWhitespace(int flag) = 0;                   // 9
    virtual int QOVX_CALL GetIgnoreWhitespace() = 0;                           // 10
    virtual int QOVX_CALL SetIndent(int step) = 0;                             // 11
    virtual int QOVX_CALL GetIndent() = 0;                                     // 12
    virtual int QOVX_CALL GetElementsRead() = 0;                               // 13
    virtual int QOVX_CALL GetAttributesRead() = 0;                             // 14
    virtual int QOVX_CALL GetLastError() = 0;                                  // 15
    virtual const char* QOVX_CALL GetLastErrorText() = 0;                      // 16
    virtual int QOVX_CALL SetErrorMode(int mode) = 0;                          // 17
    virtual const char* QOVX_CALL SaveToBuffer(int* length) = 0;               // 18
    virtual const char* QOVX_CALL GetEncoding() = 0;                           // 19
    virtual int QOVX_CALL SetEncoding(const char* encoding) = 0;               // 20
    virtual void QOVX_CALL DeletingDestructor(unsigned flags) = 0;             // 21, internal
    virtual int QOVX_CALL SaveToStream(QovOutStream* out) = 0;                 // 22, internal
    virtual int QOVX_CALL UpdateStamp() = 0;                                   // 23
    virtual int QOVX_CALL SetValidation(int mode) = 0;                         // 24

protected:
    ~CQovPars() = default;
};

// Receives what the library would show in a message box (caption, text). Called on the thread
// that uses the library.
typedef void(QOVX_CALL* QovxMessageHook)(void* context, const char* caption, const char* text);

#ifdef __cplusplus
extern "C" {
#endif

QOVXAPI CQovPars* CreateParser(void);
QOVXAPI CQovNode* CreateNode(const char* name);
QOVXAPI CQovAttr* CreateAttribute(const char* name, const char* value);

// Routes the library's messages to hook; null restores the default (one line on stderr).
QOVXAPI void QovxSetMessageHook(QovxMessageHook hook, void* context);

#ifdef __cplusplus
}
#endif

#endif
