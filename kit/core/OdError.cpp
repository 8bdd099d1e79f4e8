#include "OdError.h"

const char* odResultName(OdResult res) {
  switch (res) {
    case eOk: return "No error";
    case eNotImplemented: return "Not implemented";
    case eNotApplicable: return "Not applicable";
    case eInvalidInput: return "Invalid input";
    case eInvalidArgs: return "Invalid arguments";
    case eNullPtr: return "Null pointer";
    case eOutOfMemory: return "Out of memory";
    case eFileNotFound: return "File not found";
    case eCantOpenFile: return "Can't open file";
    case eFileAccessErr: return "File access error";
    case eFileSharingViolation: return "File sharing violation";
    case eFileInternalErr: return "File internal error";
    case eDwgFileIsEncrypted: return "Drawing file is encrypted";
    case eDecryptionError: return "Decryption error";
    case eInvalidDwgVersion: return "Invalid drawing version";
    case eBadDwgHeader: return "Bad drawing header";
    case eDwgCRCError: return "Drawing CRC error";
    case eDwgObjectImproperlyRead: return "Object improperly read";
    case eEndOfFile: return "Unexpected end of file";
    case eInvalidDxfCode: return "Invalid DXF group code";
    case eBadDxfSequence: return "Bad DXF sequence";
    case eDxfReadError: return "DXF read error";
    case eMakeMeProxy: return "Unknown object kept as proxy";
    case eKeyNotFound: return "Key not found";
    case eDuplicateKey: return "Duplicate key";
    case eInvalidIndex: return "Invalid index";
    case eNotOpenForRead: return "Not opened for read";
    case eNotOpenForWrite: return "Not opened for write";
    case eWasErased: return "Object was erased";
    case eNotThatKindOfClass: return "Not that kind of class";
    case eExtendedError: return "Extended error";
    case eInvalidView: return "Invalid view";
    case eCorruptedFile: return "Corrupted file";
    case eSelfReference: return "Self reference";
    case eXRefDependent: return "Depends on an external reference";
    case eInvalidXrefName: return "Invalid external reference name";
    case eUnsupported: return "Unsupported";
    case eLimitExceeded: return "Limit exceeded";
    case eNoDatabase: return "No database";
    case eNotInitializedYet: return "Not initialized yet";
    case eWriteError: return "Write error";
    case eLastErrorNum: break;
  }
  return "Unknown error";
}
