// The database engine's call interface: the Dbi functions that the class library's datasets
// are built on and that components call directly (record fetch, record filters, key lookup,
// field and blob reads, table and index lists, index regeneration, progress callbacks,
// database descriptors). Every call returns a DBIResult: DBIERR_NONE (0) or one of the
// DBIERR_* codes below, which keep the platform's values.
//
// Storage: a database is one SQLite file (see DbiGetDatabaseDesc for how names resolve); a
// table is an SQLite table, its indexes SQLite indexes, the primary index its primary key.
// Every value is bound as a parameter; names are checked against the schema before they
// are written into SQL.
//
// ---- The native record buffer ------------------------------------------------------------
// A cursor's records have one fixed layout, shared by the fields of the class library, by
// DbiGetRecord/DbiGetField/DbiPutField and by the blob and key calls. CURProps.iRecBufSize
// is its size. Fields follow one another in field-number order; each field takes
//     1 byte    presence flag: 0 = blank (NULL), 1 = has a value
//     n bytes   the value in its native form (FLDDesc.iLen, FLDDesc.iOffset points here):
//       fldZSTRING     iUnits1 + 1 bytes, Windows-1252 text, NUL-terminated
//       fldINT16       16-bit signed            fldUINT16   16-bit unsigned
//       fldINT32       32-bit signed (also fldstAUTOINC)
//       fldBOOL        16-bit, 0 = False, 1 = True
//       fldFLOAT       64-bit IEEE double (fldstMONEY for currency amounts)
//       fldBCD         64-bit signed amount scaled by 10000 (a Currency)
//       fldDATE        32-bit signed: days since 1 January 0001 (that day is 1)
//       fldTIME        32-bit signed: milliseconds since midnight
//       fldTIMESTAMP   64-bit double: milliseconds since 1 January 0001 (day 1 at 0:00)
//       fldBYTES       iUnits1 bytes
//       fldVARBYTES    16-bit length, then iUnits1 bytes
//       fldBLOB        32-bit blob handle of an open blob of this buffer (0: none open);
//                      subtypes fldstMEMO (text), fldstGRAPHIC, fldstBINARY
// After the last field an 8-byte signed physical record number (the SQLite rowid; 0 for
// a record not yet stored) closes the buffer: blob calls use it to find the stored blob.
// Everything is in the machine's byte order and may be unaligned (use memcpy).
#pragma once
#include <rtl/Types.h>

#include <cstddef>
#include <cstdint>

using DBIResult = Word;
struct DbiDatabaseObj;
struct DbiCursorObj;
struct DbiFilterObj;
using hDBIDb = DbiDatabaseObj*;
using hDBICur = DbiCursorObj*;
using hDBIFilter = DbiFilterObj*;
using pBYTE = Byte*;

constexpr int DBIMAXNAMELEN = 31;
constexpr int DBIMAXPATHLEN = 260;
constexpr int DBIMAXTBLNAMELEN = 260;
constexpr int DBIMAXMSGLEN = 127;
constexpr int DBIMAXFLDSINKEY = 16;
constexpr int DBIMAXKEYEXPLEN = 220;

// ---- Result codes ------------------------------------------------------------------------
constexpr DBIResult DBIERR_NONE = 0;
constexpr DBIResult ERRBASE_SYSTEM = 0x2100;
constexpr DBIResult ERRBASE_NOTFOUND = 0x2200;
constexpr DBIResult ERRBASE_DATACORRUPT = 0x2300;
constexpr DBIResult ERRBASE_IO = 0x2400;
constexpr DBIResult ERRBASE_LIMIT = 0x2500;
constexpr DBIResult ERRBASE_INTEGRITY = 0x2600;
constexpr DBIResult ERRBASE_INVALIDREQ = 0x2700;
constexpr DBIResult ERRBASE_LOCKCONFLICT = 0x2800;
constexpr DBIResult ERRBASE_SEC = 0x2900;
constexpr DBIResult ERRBASE_INVALIDCONTEXT = 0x2A00;
constexpr DBIResult ERRBASE_OS = 0x2B00;
constexpr DBIResult ERRBASE_QUERY = 0x2E00;
constexpr DBIResult ERRBASE_CAPABILITY = 0x3D00;
constexpr DBIResult ERRBASE_CONFIG = 0x3100;

constexpr DBIResult DBIERR_BOF = 0x2201;
constexpr DBIResult DBIERR_EOF = 0x2202;
constexpr DBIResult DBIERR_KEYORRECDELETED = 0x2204;
constexpr DBIResult DBIERR_NOCURRREC = 0x2205;
constexpr DBIResult DBIERR_RECNOTFOUND = 0x2206;
constexpr DBIResult DBIERR_ENDOFBLOB = 0x2207;
constexpr DBIResult DBIERR_OBJNOTFOUND = 0x2208;   // e.g. an unknown database name
constexpr DBIResult DBIERR_UNKNOWNDB = DBIERR_OBJNOTFOUND;
constexpr DBIResult DBIERR_CORRUPTFILE = 0x2301;
constexpr DBIResult DBIERR_READERR = 0x2401;
constexpr DBIResult DBIERR_WRITEERR = 0x2402;
constexpr DBIResult DBIERR_DIRNOACCESS = 0x2403;
constexpr DBIResult DBIERR_FILENOACCESS = 0x2404;
constexpr DBIResult DBIERR_NOMEMORY = 0x2501;
constexpr DBIResult DBIERR_KEYVIOL = 0x2601;
constexpr DBIResult DBIERR_REQDERR = 0x2604;
constexpr DBIResult DBIERR_OUTOFRANGE = 0x2701;
constexpr DBIResult DBIERR_INVALIDPARAM = 0x2702;
constexpr DBIResult DBIERR_INVALIDHNDL = 0x2706;
constexpr DBIResult DBIERR_INVALIDFIELDNAME = 0x270A;
constexpr DBIResult DBIERR_NOSUCHINDEX = 0x270D;
constexpr DBIResult DBIERR_INVALIDBLOBOFFSET = 0x270E;
constexpr DBIResult DBIERR_INVALIDBLOBHANDLE = 0x270F;
constexpr DBIResult DBIERR_NOTABLOB = 0x2711;
constexpr DBIResult DBIERR_INVALIDFILTER = 0x2716;
constexpr DBIResult DBIERR_NOSUCHFILTER = 0x2720;
constexpr DBIResult DBIERR_INVALIDXLATION = 0x2723;
constexpr DBIResult DBIERR_NOSUCHTABLE = 0x2729;
constexpr DBIResult DBIERR_INVALIDFIELDTYPE = 0x272B;
constexpr DBIResult DBIERR_INVALIDPASSWORD = 0x2903;  // a protected table's password did not match
constexpr DBIResult DBIERR_LOCKED = 0x2801;
constexpr DBIResult DBIERR_FILELOCKED = 0x2803;
constexpr DBIResult DBIERR_TABLEREADONLY = 0x2A05;
constexpr DBIResult DBIERR_NOTINDEXED = 0x2A07;
constexpr DBIResult DBIERR_TABLEEXISTS = 0x2A12;
constexpr DBIResult DBIERR_QRYSYNTAX = 0x2E06;     // SQL the engine cannot run
constexpr DBIResult DBIERR_QRYEMPTY = 0x2E67;
constexpr DBIResult DBIERR_NOTSUPPORTED = 0x3D07;
constexpr DBIResult DBIERR_UNKNOWNALIAS = 0x3102;

inline int ErrCat(DBIResult r) { return r >> 8; }
inline int ErrCode(DBIResult r) { return r & 0xFF; }

// ---- Descriptors -------------------------------------------------------------------------
enum : Word {
  fldUNKNOWN = 0, fldZSTRING = 1, fldDATE = 2, fldBLOB = 3, fldBOOL = 4, fldINT16 = 5,
  fldINT32 = 6, fldFLOAT = 7, fldBCD = 8, fldBYTES = 9, fldTIME = 10, fldTIMESTAMP = 11,
  fldUINT16 = 12, fldUINT32 = 13, fldVARBYTES = 0x17
};
enum : Word {
  fldstNONE = 0, fldstMONEY = 21, fldstMEMO = 22, fldstBINARY = 23, fldstGRAPHIC = 26,
  fldstAUTOINC = 29
};

struct FLDDesc {
  Word iFldNum;                  // 1-based
  char szName[DBIMAXNAMELEN + 1];
  Word iFldType;
  Word iSubType;
  SmallInt iUnits1;              // string length, bytes, BCD precision
  SmallInt iUnits2;              // BCD decimals
  Word iOffset;                  // of the value (after the presence byte)
  Word iLen;                     // of the value
  Word iNullOffset;              // of the presence byte
  bool bRequired;
  bool bReadOnly;
};

struct IDXDesc {
  char szName[DBIMAXNAMELEN + 1];  // empty for the primary index
  Word iIndexId;
  char szTagName[DBIMAXNAMELEN + 1];
  char szFormat[DBIMAXNAMELEN + 1];
  bool bPrimary;
  bool bUnique;
  bool bDescending;
  bool bMaintained;
  bool bSubset;
  bool bExpIdx;
  bool bCaseInsensitive;
  bool bOutofDate;               // the index must be regenerated (DbiRegenIndex)
  Word iFldsInKey;
  Word iKeyLen;
  Word aiKeyFld[DBIMAXFLDSINKEY];
  char szKeyExp[DBIMAXKEYEXPLEN + 1];
};

struct CURProps {
  char szName[DBIMAXTBLNAMELEN + 1];
  Word iFNameSize;
  char szTableType[DBIMAXNAMELEN + 1];
  Word iFields;
  Word iRecSize;
  Word iRecBufSize;
  Word iKeySize;
  Word iIndexes;
  Word iValChecks;
  Word iRefChecks;
  Word iBookMarkSize;
  bool bBookMarkStable;
  bool bIndexed;
  bool bTempTable;
  bool bUniDirectional;
  bool bReadOnly;                // the cursor cannot write (read-only table, file, or query)
  bool bExclusive;
  LongInt iSeqNums;              // 1: sequence numbers (record numbers) are supported
  // Filled by the table-utility library (zero from DbiGetCursorProps):
  Word iRestrVersion;            // restructure version (schema version of the file)
  Word iPasswords;               // auxiliary passwords
  bool bProtected;               // a master password protects the table
  char szLangDriver[DBIMAXNAMELEN + 1];
  Word iBlockSize;               // physical block (page) size in kilobytes
};

struct RECProps {
  LongInt iSeqNum;               // 1-based position in the cursor's order
  LongInt iPhyRecNum;            // the physical record number (low 32 bits of the rowid)
  bool bRecChanged;
  bool bSeqNumChanged;
  bool bDeleteFlag;
};

struct DBDesc {
  char szName[DBIMAXNAMELEN + 1];     // the alias (or the path given)
  char szText[DBIMAXMSGLEN + 1];      // the alias's description
  char szPhyName[DBIMAXPATHLEN + 1];  // the folder of the database
  char szDbType[DBIMAXNAMELEN + 1];   // "STANDARD"
};

// The records of a table list cursor (DbiOpenTableList); the extended list fills ext too.
struct TBLBaseDesc {
  char szName[DBIMAXTBLNAMELEN + 1];
  char szFileName[DBIMAXPATHLEN + 1];
  char szExt[DBIMAXNAMELEN + 1];
  char szType[DBIMAXNAMELEN + 1];     // the table type kept with the table ("PALVRIN", "KESTROW", ...)
  LongInt dtDate;
  LongInt tmTime;
  LongInt iSize;
  bool bView;
  bool bSynonym;
};
struct TBLExtDesc {
  char szStruct[DBIMAXNAMELEN + 1];
  Word iRestrVersion;
  Word iRecSize;
  Word iFields;
  Word iIndexes;
  Word iValChecks;
  Word iRefChecks;
  LongInt iRecords;               // the table's record count
  bool bProtected;
  bool bValidInfo;                // the table's structure information could be read
};
struct TBLFullDesc {
  TBLBaseDesc tblBase;
  TBLExtDesc tblExt;
};

enum DBILockType { dbiNOLOCK = 0, dbiREADLOCK = 1, dbiWRITELOCK = 2 };
enum DBIOpenMode { dbiREADWRITE = 0, dbiREADONLY = 1 };
enum DBIShareMode { dbiOPENSHARED = 0, dbiOPENEXCL = 1 };
enum DBISearchCond { keySEARCHEQ = 0, keySEARCHGT = 1, keySEARCHGEQ = 2 };
enum CMPBkMkRslt { CMPLESS = -1, CMPEQL = 0, CMPGTR = 1, CMPKEYEQL = 2 };

// ---- Callbacks ---------------------------------------------------------------------------
enum CBType : Word { cbGENERAL = 0, cbTABLECHANGED = 18, cbCANCELQRY = 20, cbGENPROGRESS = 23 };
enum CBRType : Word { cbrUSEDEF = 0, cbrCONTINUE = 1, cbrABORT = 2 };
// A progress report (cbGENPROGRESS): a percentage (or -1) and a message.
struct CBPROGRESSDesc {
  SmallInt iPercentDone;
  char szMsg[DBIMAXMSGLEN + 1];
};
using pfDBICallBack = CBRType (*)(CBType ecbType, std::uintptr_t iClientData, void* pCbInfo);
// A record filter: 1 (or any non-zero) accepts the record in pRecBuf, 0 rejects it.
using pfGENFilter = SmallInt (*)(std::uintptr_t iClientData, pBYTE pRecBuf, LongInt iPhyRecNum);

// ---- Databases ---------------------------------------------------------------------------
// dbName is an alias of the engine's configuration or a path (a folder or an SQLite file).
DBIResult DbiOpenDatabase(const char* dbName, const char* dbType, DBIOpenMode eOpenMode,
                          DBIShareMode eShareMode, const char* password, hDBIDb* phDb);
DBIResult DbiCloseDatabase(hDBIDb* phDb);
// DBIERR_OBJNOTFOUND for a name that is no alias (the caller then treats it as a folder).
DBIResult DbiGetDatabaseDesc(const char* dbName, DBDesc* pdbDesc);
// The SQLite file that dbName resolves to (alias, folder or file).
DBIResult DbiGetDatabaseFile(const char* dbName, char* pszFile, int bufLen);

// ---- Cursors -----------------------------------------------------------------------------
// Opens a table (an extension such as ".DB" or ".DBF" is dropped) on an index (null or ""
// the primary index, else an index name, or "field;field" for an index on those fields).
DBIResult DbiOpenTable(hDBIDb hDb, const char* tableName, const char* driverType,
                       const char* indexName, DBIOpenMode eOpenMode, DBIShareMode eShareMode,
                       hDBICur* phCursor);
DBIResult DbiCloseCursor(hDBICur* phCursor);
DBIResult DbiGetCursorProps(hDBICur hCursor, CURProps* curProps);
DBIResult DbiGetFieldDescs(hDBICur hCursor, FLDDesc* pfldDesc);
DBIResult DbiGetIndexDescs(hDBICur hCursor, IDXDesc* pidxDesc);
// The index the cursor runs on (its descriptor), DBIERR_NOTINDEXED without one.
DBIResult DbiGetIndexDesc(hDBICur hCursor, Word iIndexSeqNo, IDXDesc* pidxDesc);
DBIResult DbiSwitchToIndex(hDBICur* phCursor, const char* indexName, const char* tagName,
                           Word iIndexId, bool bCurrRec);

DBIResult DbiSetToBegin(hDBICur hCursor);
DBIResult DbiSetToEnd(hDBICur hCursor);
DBIResult DbiGetNextRecord(hDBICur hCursor, DBILockType eLock, pBYTE pRecBuf, RECProps* precProps);
DBIResult DbiGetPriorRecord(hDBICur hCursor, DBILockType eLock, pBYTE pRecBuf, RECProps* precProps);
// The record the cursor is on; DBIERR_NOCURRREC on a crack or at either end.
DBIResult DbiGetRecord(hDBICur hCursor, DBILockType eLock, pBYTE pRecBuf, RECProps* precProps);
DBIResult DbiGetRecordCount(hDBICur hCursor, LongInt* piRecCount);
DBIResult DbiGetSeqNo(hDBICur hCursor, LongInt* piSeqNo);
DBIResult DbiSetToSeqNo(hDBICur hCursor, LongInt iSeqNo);
// Bookmarks are 8 bytes (CURProps.iBookMarkSize): the record's physical number.
DBIResult DbiGetBookMark(hDBICur hCursor, pBYTE pBookMark);
// DBIERR_RECNOTFOUND when the record is gone (deleted here or by another program).
DBIResult DbiSetToBookMark(hDBICur hCursor, pBYTE pBookMark);
DBIResult DbiCompareBookMarks(hDBICur hCursor, pBYTE pBookMark1, pBYTE pBookMark2, CMPBkMkRslt* pCmpBkmk);
// Positions hDest on the record hSrc is on (both on the same table).
DBIResult DbiSetToCursor(hDBICur hDest, hDBICur hSrc);
// Re-reads the table (what other programs wrote becomes visible).
DBIResult DbiForceReread(hDBICur hCursor);

// ---- Records and fields ------------------------------------------------------------------
DBIResult DbiInitRecord(hDBICur hCursor, pBYTE pRecBuf);
// The field's value in its native form (see above) into pDest (may be null); *pbBlank says
// whether it is blank. A blob field gives its handle slot.
DBIResult DbiGetField(hDBICur hCursor, Word iField, pBYTE pRecBuf, pBYTE pDest, bool* pbBlank);
// pSrc null blanks the field.
DBIResult DbiPutField(hDBICur hCursor, Word iField, pBYTE pRecBuf, const Byte* pSrc);
// Each runs in one transaction: on failure the table and the cursor are as before.
DBIResult DbiInsertRecord(hDBICur hCursor, DBILockType eLock, pBYTE pRecBuf);
DBIResult DbiModifyRecord(hDBICur hCursor, pBYTE pRecBuf, bool bFreeLock);
DBIResult DbiDeleteRecord(hDBICur hCursor, pBYTE pRecBuf);

// ---- Blobs -------------------------------------------------------------------------------
DBIResult DbiOpenBlob(hDBICur hCursor, pBYTE pRecBuf, Word iField, DBIOpenMode eOpenMode);
DBIResult DbiGetBlobSize(hDBICur hCursor, pBYTE pRecBuf, Word iField, LongInt* piSize);
// Reads up to iLen bytes from iOffSet: DBIERR_ENDOFBLOB when fewer than iLen were left
// (piRead says how many), DBIERR_INVALIDBLOBOFFSET when iOffSet is past the end.
DBIResult DbiGetBlob(hDBICur hCursor, pBYTE pRecBuf, Word iField, LongInt iOffSet, LongInt iLen,
                     pBYTE pDest, LongInt* piRead);
DBIResult DbiPutBlob(hDBICur hCursor, pBYTE pRecBuf, Word iField, LongInt iOffSet, LongInt iLen,
                     const Byte* pSrc);
DBIResult DbiTruncateBlob(hDBICur hCursor, pBYTE pRecBuf, Word iField, LongInt iLen);
// Closes the blob; what was written goes to the table with the next insert or modify of
// the buffer, and is dropped when the blob is freed without one.
DBIResult DbiFreeBlob(hDBICur hCursor, pBYTE pRecBuf, Word iField);

// ---- Keys and ranges ---------------------------------------------------------------------
// With bDirectKey false, pKey is a record buffer whose index fields hold the key; iFields
// leading fields (0: all of them) are compared. The cursor moves onto the first record with
// that key, or DBIERR_RECNOTFOUND leaves it where it was.
DBIResult DbiGetRecordForKey(hDBICur hCursor, bool bDirectKey, Word iFields, Word iLen, pBYTE pKey,
                             pBYTE pRecBuf);
// Positions on the crack before the first record whose key is equal, greater or greater-or-
// equal (eSearchCond) to the key.
DBIResult DbiSetToKey(hDBICur hCursor, DBISearchCond eSearchCond, bool bDirectKey, Word iFields,
                      Word iLen, pBYTE pBuff);
// Limits the cursor to the records between two keys (either may be null: open ended).
DBIResult DbiSetRange(hDBICur hCursor, bool bKeyItself, Word iFields1, Word iLen1, pBYTE pKey1,
                      bool bKey1Incl, Word iFields2, Word iLen2, pBYTE pKey2, bool bKey2Incl);
DBIResult DbiResetRange(hDBICur hCursor);

// ---- Filters -----------------------------------------------------------------------------
// Adds a record filter; filters run in priority order (lower first) once activated. A
// filter expression (pcanExpr) is not supported: pass null and a function.
DBIResult DbiAddFilter(hDBICur hCursor, std::uintptr_t iClientData, Word iPriority, bool bCanAbort,
                       const void* pcanExpr, pfGENFilter pfFilter, hDBIFilter* phFilter);
DBIResult DbiActivateFilter(hDBICur hCursor, hDBIFilter hFilter);
DBIResult DbiDeactivateFilter(hDBICur hCursor, hDBIFilter hFilter);
DBIResult DbiDropFilter(hDBICur hCursor, hDBIFilter hFilter);

// ---- Lists, indexes, callbacks -----------------------------------------------------------
// A cursor over the tables of a database (pszWild a file mask such as "*.DB"; system tables
// are the engine's own); each record is a TBLBaseDesc, or a TBLFullDesc when bExtended.
DBIResult DbiOpenTableList(hDBIDb hDb, bool bExtended, bool bSystem, const char* pszWild, hDBICur* phCur);
// A cursor over the indexes of a table; each record is an IDXDesc.
DBIResult DbiOpenIndexList(hDBIDb hDb, const char* tableName, const char* driverType, hDBICur* phCur);
// Rebuilds every index of the cursor's table / one index of a table (REINDEX), reporting
// progress to a registered cbGENPROGRESS callback.
DBIResult DbiRegenIndexes(hDBICur hCursor);
DBIResult DbiRegenIndex(hDBIDb hDb, hDBICur hCursor, const char* tableName, const char* driverType,
                        const char* indexName, const char* indexTagName, Word iIndexId);
// Registers (pfCb non-null) or removes a callback of a type; the engine fills pCbBuf
// (iCbBufLen bytes) and calls pfCb with it. Callbacks are engine-wide (hCursor may be null).
DBIResult DbiRegisterCallBack(hDBICur hCursor, CBType ecbType, std::uintptr_t iClientData,
                              Word iCbBufLen, void* pCbBuf, pfDBICallBack pfCb);
// The callback registered for a type: DBIERR_OBJNOTFOUND when none is.
DBIResult DbiGetCallBack(hDBICur hCursor, CBType ecbType, std::uintptr_t* piClientData, Word* piCbBufLen,
                         void** ppCbBuf, pfDBICallBack* ppfCb);

// ---- Errors ------------------------------------------------------------------------------
// The message of the last error of this thread (with SQLite's own text where it came from
// there), and its native SQLite code (0 when the engine itself refused).
DBIResult DbiGetErrorString(DBIResult rslt, char* pszError);
const char* DbiLastErrorMessage();
Integer DbiLastNativeError();
