// Field accessors shared by the record objects: the common result rules for text, time,
// number, flag, character and amount fields, licence-plate normalisation and KBA format.
#pragma once

#include <cstdint>
#include <string>

namespace qov::fields {

// Text getter with a caller buffer (capacity width + 1): trimmed copy; -1 for null.
int32_t getText(const char16_t* block, int pos, int width, char16_t* out);
int32_t setText(char16_t* block, int pos, int width, const char16_t* value);

// Plate: with skip the normalised form (see normalisePlate).
int32_t getPlate(const char16_t* block, int pos, int width, char16_t* out, bool skip);
// No '-' in the plate: its first blank becomes '-'; then every blank not followed by a
// digit is removed ("M AB 123" -> "M-AB 123").
std::u16string normalisePlate(std::u16string plate);

// KBA number: one blank after the fourth character; never longer than the field width.
int32_t getKba(const char16_t* block, int pos, int width, char16_t* out);
std::u16string formatKba(const std::u16string& trimmed, int width);

// A field that exists in a short and a long form.
int32_t getTwoForm(const char16_t* block, int shortPos, int shortWidth, int longPos,
                   int longWidth, char16_t* out);
int32_t setTwoForm(char16_t* block, int shortPos, int shortWidth, int longPos, int longWidth,
                   const char16_t* value);

int64_t getTime(const char16_t* block, int pos);
int32_t setTime(char16_t* block, int pos, int64_t t);
int32_t getTimeAsStr(const char16_t* block, int pos, char16_t* out);

int32_t getNumber(const char16_t* block, int pos);
int32_t setNumber(char16_t* block, int pos, int32_t value);

int32_t getFlag(const char16_t* block, int pos);
int32_t setFlag(char16_t* block, int pos, int32_t value);

char16_t getChar(const char16_t* block, int pos);
// Stores c first, then returns 0 when it is one of allowed, else -1.
int32_t setCharStoreFirst(char16_t* block, int pos, char16_t c, const char16_t* allowed);

// 8 characters, "%f" cut to the field; a field that does not start with a number reads 0.0.
double getAmount(const char16_t* block, int pos, int width);
int32_t setAmount(char16_t* block, int pos, int width, double value);

}  // namespace qov::fields

// Overriding declarations and bodies generated from the field tables (qov3_fields.h).
// `block()` is the record block of the implementing class.
#define QOV_IMPL_TEXT(N, p, w, a, b)                                                     \
    int32_t QOVCALL Get##N(QOVCHAR* s) override { return qov::fields::getText(block(), p, w, s); } \
    int32_t QOVCALL Set##N(const QOVCHAR* v) override { return qov::fields::setText(block(), p, w, v); }
#define QOV_IMPL_PLATE(N, p, w, a, b)                                                    \
    int32_t QOVCALL Get##N(QOVCHAR* s, QOVBOOL skip) override                            \
    { return qov::fields::getPlate(block(), p, w, s, skip != 0); }                       \
    int32_t QOVCALL Set##N(const QOVCHAR* v) override { return qov::fields::setText(block(), p, w, v); }
#define QOV_IMPL_KBA(N, p, w, a, b)                                                      \
    int32_t QOVCALL Get##N(QOVCHAR* s) override { return qov::fields::getKba(block(), p, w, s); } \
    int32_t QOVCALL Set##N(const QOVCHAR* v) override { return qov::fields::setText(block(), p, w, v); }
#define QOV_IMPL_TWOFORM(N, p, w, a, b)                                                  \
    int32_t QOVCALL Get##N(QOVCHAR* s) override                                          \
    { return qov::fields::getTwoForm(block(), p, w, a, b, s); }                          \
    int32_t QOVCALL Set##N(const QOVCHAR* v) override                                    \
    { return qov::fields::setTwoForm(block(), p, w, a, b, v); }
#define QOV_IMPL_TIME(N, p, w, a, b)                                                     \
    QOVTIME QOVCALL Get##N() override { return qov::fields::getTime(block(), p); }       \
    int32_t QOVCALL Set##N(QOVTIME t) override { return qov::fields::setTime(block(), p, t); }
#define QOV_IMPL_ASSTR(N, p, w, a, b)                                                    \
    int32_t QOVCALL Get##N##AsStr(QOVCHAR* s) override { return qov::fields::getTimeAsStr(block(), p, s); }
#define QOV_IMPL_TIME3(N, p, w, a, b)                                                    \
    QOVTIME QOVCALL Get##N() override { return qov::fields::getTime(block(), p); }       \
    QOV_IMPL_ASSTR(N, p, w, a, b)                                                        \
    int32_t QOVCALL Set##N(QOVTIME t) override { return qov::fields::setTime(block(), p, t); }
#define QOV_IMPL_NUMBER(N, p, w, a, b)                                                   \
    int32_t QOVCALL Get##N() override { return qov::fields::getNumber(block(), p); }     \
    int32_t QOVCALL Set##N(int32_t v) override { return qov::fields::setNumber(block(), p, v); }
#define QOV_IMPL_FLAG(N, p, w, a, b)                                                     \
    QOVBOOL QOVCALL Get##N() override { return qov::fields::getFlag(block(), p); }       \
    int32_t QOVCALL Set##N(QOVBOOL v) override { return qov::fields::setFlag(block(), p, v); }
#define QOV_IMPL_CHAR(N, p, w, a, b)                                                     \
    QOVCHAR QOVCALL Get##N() override { return qov::fields::getChar(block(), p); }       \
    int32_t QOVCALL Set##N(QOVCHAR c) override { return qov::fields::setCharStoreFirst(block(), p, c, a); }
#define QOV_IMPL_AMOUNT(N, p, w, a, b)                                                   \
    double QOVCALL Get##N() override { return qov::fields::getAmount(block(), p, w); }   \
    int32_t QOVCALL Set##N(double v) override { return qov::fields::setAmount(block(), p, w, v); }
// Own logic, implemented by hand in the class.
#define QOV_IMPL_STATE(N, p, w, a, b)                                                    \
    QOVCHAR QOVCALL Get##N() override;                                                   \
    int32_t QOVCALL Set##N(QOVCHAR c) override;
#define QOV_IMPL_RESULT(N, p, w, a, b) QOV_IMPL_STATE(N, p, w, a, b)
#define QOV_IMPL_PREDICATE(N, p, w, a, b) QOVBOOL QOVCALL N() override;
#define QOV_IMPL(kind, N, p, w, a, b) QOV_IMPL_##kind(N, p, w, a, b)
