// The table-utility library (tutil32, loaded as "TUTIL32.DLL"): verifies and rebuilds the
// engine's tables. Every entry point returns an engine result code (DBIERR_*).
//
// Table names are file names as the engine's tools use them: "X:\DIR\NAME" (or NAME.DB) is
// the table NAME of the database in the folder X:\DIR, a name without a folder the one in
// the current folder.
//
// Progress: while TUVerifyTable or TURebuildTable runs, the callback registered with the
// engine for cbGENPROGRESS (type 23) receives the buffer it registered (TUProgress, 270
// bytes), filled by the library before each call; the engine's own progress reports are
// held back for the length of the call so that they never touch that buffer.
#pragma once
#include <db/Dbi.h>

#include <cstddef>

// ---- Progress buffer ---------------------------------------------------------------------
constexpr std::size_t TU_PROGRESS_SIZE = 270;
constexpr std::size_t TU_OFS_PERCENT = 0;      // 16-bit signed; < 0: the text is a message
constexpr std::size_t TU_OFS_TEXT = 2;         // 261 bytes, NUL-terminated
constexpr std::size_t TU_TEXT_LEN = 261;
constexpr std::size_t TU_OFS_PHASE = 263;      // 1 byte: 0..7 verify phases, 8 rebuild
constexpr std::size_t TU_OFS_INDEX = 267;      // 1 byte: secondary index being checked
constexpr std::size_t TU_OFS_INDEXES = 269;    // 1 byte: number of secondary indexes

enum TUPhase : Byte {
  tuHeader = 0, tuIndex = 1, tuData = 2, tuSXHeader = 3, tuSXIndex = 4, tuSXData = 5,
  tuSXIntegrity = 6, tuTableName = 7, tuRebuild = 8
};

// ---- Verify options ----------------------------------------------------------------------
constexpr Integer TU_APPEND_ERRORS = 1;   // add to an existing error table
constexpr Integer TU_NO_SECONDARY = 2;    // skip the secondary indexes
constexpr Integer TU_NO_WARNINGS = 4;     // warnings (level 1) are not reported
constexpr Integer TU_HEADER_ONLY = 8;     // check the declaration and metadata only
constexpr Integer TU_DIALOG_HIDE = 16;    // no window of the library's own (it shows none)
constexpr Integer TU_NO_LOCK = 32;        // read without holding a read transaction

// ---- Table create/restructure descriptor ---------------------------------------------------
// Security records hold salted hashes of passwords ("" for none), never passwords.
constexpr int TU_HASHLEN = 127;
struct SECDesc {
  Word iSecNum;
  Word eprvTable;                 // rights on the table
  char szPasswordHash[TU_HASHLEN + 1];
};
struct VCHKDesc {
  Word iFldNum;
  bool bRequired;
  bool bHasMinVal, bHasMaxVal, bHasDefVal;
  Byte aMinVal[256], aMaxVal[256], aDefVal[256];
};
struct RINTDesc {
  Word iRintNum;
  char szRintName[DBIMAXNAMELEN + 1];
  char szTblName[DBIMAXPATHLEN + 1];
  Word iFldCount;
  Word aiThisTabFld[DBIMAXFLDSINKEY];
  Word aiOthTabFld[DBIMAXFLDSINKEY];
};
constexpr int TU_OPTDATA_LEN = 128;

struct CRTblDesc {
  char szTblName[DBIMAXTBLNAMELEN + 1];
  char szTblType[DBIMAXNAMELEN + 1];
  char szErrTblName[DBIMAXPATHLEN + 1];
  char szPasswordHash[TU_HASHLEN + 1];  // the master password's salted hash
  bool bProtected;
  bool bPack;                     // compact the file after the rebuild
  Word iFldCount;
  FLDDesc* pfldDesc;
  Word iIdxCount;
  IDXDesc* pidxDesc;
  Word iSecRecCount;
  SECDesc* psecDesc;
  Word iValChkCount;
  VCHKDesc* pvchkDesc;
  Word iRintCount;
  RINTDesc* printDesc;
  Word iOptParams;
  FLDDesc* pfldOptParams;
  Byte* pOptData;                 // iOptParams * TU_OPTDATA_LEN bytes
};

// ---- Rebuild outcome -----------------------------------------------------------------------
// What the session's last TURebuildTable found and did. A rebuild of a table with damaged
// pages keeps every record the pages still hold (all of them in the backup); when rows were
// lost with the damage it returns DBIERR_CORRUPTFILE after committing, so that the loss is
// never taken for success.
struct TURebuildOutcome {
  Int64 iRowsRead;           // rows read from the table (all of them in the backup)
  Int64 iRowsKept;           // rows in the rebuilt table
  Int64 iRowsProblem;        // rows in the problem table
  Int64 iRowsKeyViol;        // rows in the key-violation table
  Int64 iRowsUnrecoverable;  // rows lost with damaged pages (counted as the pages around hold)
  Integer iDamagedPages;     // pages of the table that could not be read
  bool bDamaged;             // the rows were read from the pages past damage
  // The backup table's name as written: an existing table of the backup's name is never
  // replaced, the backup takes the first free name made of it and a number instead.
  char szBackupName[DBIMAXTBLNAMELEN + 1];
};

// ---- Entry points --------------------------------------------------------------------------
extern "C" {
// Opens a session of the library; its handle goes to *phSession.
DBIResult TUInit(Word* phSession);
DBIResult TUExit(Word hSession);
// Checks a table phase by phase and writes the findings as rows of the error table
// pszErrTable (replaced unless TU_APPEND_ERRORS). *piErrorLevel: 0 none, 1 warnings,
// 2 index or row damage, 3 declaration or metadata damaged, 4 rows unreachable, 5 damage
// in the file's own structures.
DBIResult TUVerifyTable(Word hSession, const char* pszTableName, const char* pszDriverType,
                        const char* pszErrTable, const char* pszPassword, Integer iOptions,
                        Integer* piErrorLevel);
// Rebuilds a table from a descriptor in one transaction (see the README).
DBIResult TURebuildTable(Word hSession, const char* pszTableName, const char* pszDriverType,
                         const char* pszBackup, const char* pszKeyViol, const char* pszProblem,
                         CRTblDesc* pCrDesc);
DBIResult TUGetCRTblDescCount(Word hSession, const char* pszTableName, Word* piFields, Word* piIndexes,
                              Word* piSecRecs, Word* piValChecks, Word* piRints, Word* piOptParams,
                              Word* piOptDataLen);
DBIResult TUFillCRTblDesc(Word hSession, CRTblDesc* pCrDesc, const char* pszTableName, const char* pszPassword);
DBIResult TUFillCURProps(Word hSession, const char* pszTableName, CURProps* pProps);
// The outcome of the session's last rebuild (zeros before one).
DBIResult TUGetRebuildOutcome(Word hSession, TURebuildOutcome* pOutcome);
}
