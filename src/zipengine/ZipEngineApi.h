#pragma once

// The binary interface between the archive component and the zip engine library, which the
// component loads at run time. Both sides include this header and nothing else of each other.
//
// The records keep the field order, widths and values of the engine's 32-bit interface; fields
// that hold an address take the platform's pointer width, so on a 64-bit build every offset
// after the first address differs from the 32-bit one. Code reads and writes the fields by name.
// Every field not named in a comment is 0. A flag holds -1 (all bits set) for yes and 0 for no.
// A text is the address of a zero-terminated string owned by the caller for the length of one
// call, in UTF-8 (the file-name encoding of the platform).

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(__i386__)
#define ZIPENGINE_CALL __stdcall
#else
#define ZIPENGINE_CALL
#endif

#if defined(_WIN32)
#define ZIPENGINE_EXPORT __declspec(dllexport)
#else
#define ZIPENGINE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The component's version, handed to the engine; the engine answers its own version.
enum : int32_t { ZipEngineComponentVersion = 160, ZipEngineVersion = 160 };

// The first engine version that takes EngineParams; older ones take EngineParamsOld.
enum : int32_t { ZipEngineParamsVersion = 151 };

// Action codes of EngineReport::action.
enum EngineAction : int32_t {
  EngineActionFileBegins = 1,  // text: the entry's name, size: its size in bytes
  EngineActionBytesDone = 2,   // size: more bytes of the current file are done
  EngineActionBatchEnd = 3,    // the batch has ended
  EngineActionMessage = 4,     // errorCode and text: a message of the engine
  EngineActionTotalFiles = 5,  // size: number of files of the batch
  EngineActionTotalBytes = 6,  // size: number of bytes of the batch (capped at INT32_MAX)
  EngineActionNewName = 7,     // 7 to 13 serve operations the program does not use
  EngineActionPassword = 8,
  EngineActionCrcError = 9,
  EngineActionOverwrite = 10,
  EngineActionSkipped = 11,
  EngineActionComment = 12,
  EngineActionMemorySize = 13,
};

// EngineReport::errorCode of a message report (EngineActionMessage), saying what it is about.
enum EngineMessageCode : int32_t {
  EngineMessageNotice = 0,         // verbose or trace output
  EngineMessageNotFound = 1,       // a file specification names nothing that exists
  EngineMessageOutsideRoot = 2,    // a file specification's name leads out of its root; passed over
  EngineMessageNotRegular = 3,     // a folder, FIFO, device or socket; passed over
  EngineMessageUnreadable = 4,     // a file that cannot be opened; passed over
  EngineMessageNoRoot = 5,         // a root directory that does not exist
  EngineMessageUnsupported = 6,    // an option the engine does not support
  EngineMessageArchiveFailed = 7,  // the archive could not be opened or written: nothing added
  EngineMessageCancelled = 8,      // stopped at the callback's request: nothing added
  EngineMessageBadParams = 9,      // the record cannot be used: nothing added
  EngineMessageWindowsName = 10,   // a name Windows cannot hold; passed over
  EngineMessageChanged = 11,       // a file that changed while it was read; passed over
};

// Why the engine passed over what a file specification named (EnginePassedOver::reason).
enum EnginePassReason : int32_t {
  EnginePassNotFound = 1,     // nothing of that name
  EnginePassOutsideRoot = 2,  // the name leads out of the root folder
  EnginePassFolder = 3,       // a folder, and folders are not recursed
  EnginePassNotRegular = 4,   // a FIFO, a device or a socket
  EnginePassLinkLoop = 5,     // a link leads back into a folder that holds it
  EnginePassUnreadable = 6,   // it cannot be looked at, opened or read: systemError says why
  EnginePassChanged = 7,      // it changed while it was read, or another file took its name
  EnginePassWindowsName = 8,  // its name in the archive is one Windows cannot hold: detail says why
};

// One file specification, or one file below it, that an add passed over.
struct EnginePassedOver {
  void* component;      // EngineParams::component, handed back
  int32_t kind;         // the EngineMessageCode of the message report that tells it in words
  int32_t reason;       // an EnginePassReason
  int32_t systemError;  // the system's error number (errno; GetLastError on Windows), 0 for none
  int32_t specIndex;    // the file specification it came from, counted from 0; -1 for none
  // What more the reason has to say: for EnginePassWindowsName the fault of the name (the
  // values of formats::WindowsNameFault); 0 otherwise.
  int32_t detail;
  const char* path;   // the name as the file specification gave it, or below it; pathLength bytes
  size_t pathLength;  // the whole name: nothing is cut
};

// Receives what an add passed over, on the thread that called the engine; answers as the
// report callback does: -1 asks the engine to stop, 0 lets it go on.
typedef int32_t(ZIPENGINE_CALL* EnginePassedOverFn)(const EnginePassedOver* record);

// What ZipEngineExecEx takes besides the record of the add.
struct EngineExecExtras {
  uint32_t size;       // sizeof(EngineExecExtras), so that later fields can be added
  const char* mirror;  // as for ZipEngineExecMirrored; null for none
  // Receives what the add passes over, instead of message reports; null for the reports.
  EnginePassedOverFn passedOver;
};

// Length of EngineReport::text, the terminating zero included.
enum : int32_t { EngineReportTextSize = 512 };

// One report of the engine, handed to the callback on the thread that called ZipEngineExec.
struct EngineReport {
  int32_t reserved0;
  void* component;  // EngineParams::component, handed back
  int32_t reserved8;
  int32_t fromAdd;                  // non-zero when the report comes from an add
  int32_t action;                   // an EngineAction
  int32_t errorCode;                // error code or status; some actions write a reply here
  int32_t size;                     // size or count; some actions write a reply here
  char text[EngineReportTextSize];  // a file name or a message, zero-terminated
};

// The callback's answer: -1 asks the engine to stop, 0 lets it go on.
typedef int32_t(ZIPENGINE_CALL* EngineCallbackFn)(EngineReport* report);

// One file specification of an add.
struct EngineFileSpec {
  const char* spec;  // the file specification, prefix and password taken off
  int32_t reserved4;
  int32_t reserved8;
  const char* password;  // this entry's password; null for none
  int32_t encrypt;       // this entry's encryption flag
  uint16_t recurse;      // this entry's recursion flag (0xFFFF: recurse)
  uint16_t reserved22;
  int32_t reserved24;
  int32_t reserved28;
  int32_t reserved32;
  const char* rootDir;  // the directory the file specification is relative to; null when none
  int32_t reserved40[16];
};

// The record of one add, for engines of version ZipEngineParamsVersion and later. On a 32-bit
// build it is 216 bytes with the offsets given in the comments.
struct EngineParams {
  void* window;                     //   0: the main window's handle; null when unattended
  void* component;                  //   4: handed back in every report
  int32_t componentVersion;         //   8: ZipEngineComponentVersion
  EngineCallbackFn callback;        //  12: the component's report routine
  int32_t trace;                    //  16: flag: trace messages
  const char* password;             //  20: at most 80 characters; null when empty
  const char* storeSuffixes;        //  24: ".gif:.png:..." stored uncompressed; null when none
  int32_t encrypt;                  //  28: flag
  int32_t hiddenFiles;              //  32: flag
  int32_t volume;                   //  36: flag
  int32_t reserved40;               //  40
  int32_t noSeparateDirs;           //  44: 0 when directories are separate entries, else -1
  int32_t reserved48;               //  48
  int32_t verbose;                  //  52: flag: verbose or trace
  int32_t minusOne56;               //  56: -1
  int32_t compLevel;                //  60: compression level 0 to 9
  int32_t reserved64;               //  64
  int32_t reserved68;               //  68
  int32_t noDirNames;               //  72: 0 when directory names are kept, else -1
  uint16_t recurse;                 //  76: 0xFFFF when directories are recursed, else 0
  uint16_t reserved78;              //  78
  int32_t minusOne80;               //  80: -1
  int32_t forceDos;                 //  84: flag
  int32_t move;                     //  88: flag
  int32_t reserved92;               //  92
  int32_t update;                   //  96: flag
  int32_t freshen;                  // 100: flag
  int32_t reserved104;              // 104
  int32_t zipTime;                  // 108: flag
  int32_t reserved112;              // 112
  int32_t reserved116;              // 116
  int32_t fileSpecCount;            // 120: number of entries of fileSpecs
  const char* zipFileName;          // 124: the archive's path
  const char* tempDir;              // 128: null when empty
  const char* archiveComment;       // 132: null when empty
  uint16_t archiveOnly;             // 136: 1 when only files with the archive bit are taken
  uint16_t resetArchive;            // 138: 1 when the archive bit is cleared
  EngineFileSpec* fileSpecs;        // 140: fileSpecCount records
  int32_t reserved144;              // 144
  int32_t excludeCount;             // 148: number of entries of excludeSpecs
  const char* const* excludeSpecs;  // 152: file specifications to leave out
  int32_t memoryArchive[8];         // 156: the memory-archive operations; 0 for an add from files
  int32_t allowUndo;                // 188: -1 when deleted files go to the trash
  uint16_t codePage;                // 192: 2 when names are in the OEM code page
  uint16_t reserved194;             // 194
  int32_t reserved196[4];           // 196
  int32_t seven;                    // 212: 7
};

// Number of file specification addresses in EngineParamsOld.
enum : int32_t { EngineParamsOldSpecCapacity = 4097 };

// The record of one add for engines older than ZipEngineParamsVersion: the fields up to
// zipFileName as in EngineParams, then 7, then the file specification texts as they stand. On a
// 32-bit build it is 16520 bytes.
struct EngineParamsOld {
  void* window;
  void* component;
  int32_t componentVersion;
  EngineCallbackFn callback;
  int32_t trace;
  const char* password;
  const char* storeSuffixes;
  int32_t encrypt;
  int32_t hiddenFiles;
  int32_t volume;
  int32_t reserved40;
  int32_t noSeparateDirs;
  int32_t reserved48;
  int32_t verbose;
  int32_t minusOne56;
  int32_t compLevel;
  int32_t reserved64;
  int32_t reserved68;
  int32_t noDirNames;
  uint16_t recurse;
  uint16_t reserved78;
  int32_t minusOne80;
  int32_t forceDos;
  int32_t move;
  int32_t reserved92;
  int32_t update;
  int32_t freshen;
  int32_t reserved104;
  int32_t zipTime;
  int32_t reserved112;
  int32_t reserved116;
  int32_t fileSpecCount;
  const char* zipFileName;                         // 124
  int32_t seven;                                   // 128: 7
  const char* specs[EngineParamsOldSpecCapacity];  // 132
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(EngineReport) == 540, "EngineReport layout");
static_assert(sizeof(EngineFileSpec) == 104, "EngineFileSpec layout");
static_assert(sizeof(EngineParams) == 216, "EngineParams layout");
static_assert(sizeof(EngineParamsOld) == 16520, "EngineParamsOld layout");
static_assert(offsetof(EngineReport, text) == 28, "EngineReport layout");
static_assert(offsetof(EngineFileSpec, rootDir) == 36, "EngineFileSpec layout");
static_assert(offsetof(EngineParams, noDirNames) == 72, "EngineParams layout");
static_assert(offsetof(EngineParams, fileSpecCount) == 120, "EngineParams layout");
static_assert(offsetof(EngineParams, fileSpecs) == 140, "EngineParams layout");
static_assert(offsetof(EngineParams, allowUndo) == 188, "EngineParams layout");
static_assert(offsetof(EngineParams, seven) == 212, "EngineParams layout");
static_assert(offsetof(EngineParamsOld, seven) == 128, "EngineParamsOld layout");
static_assert(offsetof(EngineParamsOld, specs) == 132, "EngineParamsOld layout");
#endif

// The engine's version number.
typedef int32_t(ZIPENGINE_CALL* GetZipEngineVersionFn)(void);
// Does the whole add described by params (an EngineParams, or an EngineParamsOld for an engine
// older than ZipEngineParamsVersion) and returns the number of files added.
typedef int32_t(ZIPENGINE_CALL* ZipEngineExecFn)(void* params);
// Optional, and missing in older engines: ZipEngineExec's add that also writes a copy of the new
// archive to mirror (UTF-8), the same bytes but for what stands in front of the archive's first
// entry (a self-extractor's program), with the central directory and end record as in the
// archive (their positions still count from the start of the archive's file). The copy is not
// synced, appears under mirror only once the archive is complete, and is given up without a
// failure of the add when it cannot be written. A null mirror asks for no copy.
typedef int32_t(ZIPENGINE_CALL* ZipEngineExecMirroredFn)(void* params, const char* mirror);
// Optional, and missing in older engines: ZipEngineExec's add with the extras (null for none):
// the mirror of ZipEngineExecMirrored, and records of what it passes over in place of the
// message reports that tell it in words, which a message report's text field cuts short.
typedef int32_t(ZIPENGINE_CALL* ZipEngineExecExFn)(void* params, const EngineExecExtras* extras);

}  // extern "C"
