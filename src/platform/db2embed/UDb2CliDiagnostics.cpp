// The exported CLI functions that read a handle's diagnostics.
#include <cstring>

#include "UDb2CliHandles.h"

using namespace cli;

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec, SQLCHAR* state,
                                       SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT bufLen,
                                       SQLSMALLINT* textLen) {
    THandle* h = AnyHandle(type, handle);
    if (!h) return SQL_INVALID_HANDLE;
    if (rec < 1) return SQL_ERROR;
    if (rec > static_cast<SQLSMALLINT>(h->Diags.size())) return SQL_NO_DATA;
    const TDiag& d = h->Diags[rec - 1];
    if (state) std::memcpy(state, d.State.c_str(), 6);
    if (native) *native = d.Native;
    return CopyOut(d.Message, message, bufLen, textLen) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec,
                                         SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT bufLen,
                                         SQLSMALLINT* strLen) {
    THandle* h = AnyHandle(type, handle);
    if (!h) return SQL_INVALID_HANDLE;
    if (field == SQL_DIAG_NUMBER) {
        if (info) *static_cast<SQLINTEGER*>(info) = static_cast<SQLINTEGER>(h->Diags.size());
        return SQL_SUCCESS;
    }
    if (field == SQL_DIAG_ROW_COUNT) {
        TStmt* s = Cast<TStmt>(handle, StmtMagic);
        if (info) *static_cast<SQLLEN*>(info) = s ? static_cast<SQLLEN>(s->RowCount) : 0;
        return SQL_SUCCESS;
    }
    if (rec < 1 || rec > static_cast<SQLSMALLINT>(h->Diags.size())) return SQL_NO_DATA;
    const TDiag& d = h->Diags[rec - 1];
    switch (field) {
        case SQL_DIAG_SQLSTATE:
            return CopyOut(d.State, info, bufLen, strLen) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        case SQL_DIAG_MESSAGE_TEXT:
            return CopyOut(d.Message, info, bufLen, strLen) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        case SQL_DIAG_NATIVE:
            if (info) *static_cast<SQLINTEGER*>(info) = d.Native;
            return SQL_SUCCESS;
        case SQL_DIAG_ROW_NUMBER:
            if (info) *static_cast<SQLLEN*>(info) = d.Row;
            return SQL_SUCCESS;
        default:
            return SQL_ERROR;
    }
}
