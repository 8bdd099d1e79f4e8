// Basic scalar types and result codes shared by every part of the kit.
#pragma once
#include <cstdint>
#include <cstddef>

using OdInt8 = std::int8_t;
using OdUInt8 = std::uint8_t;
using OdInt16 = std::int16_t;
using OdUInt16 = std::uint16_t;
using OdInt32 = std::int32_t;
using OdUInt32 = std::uint32_t;
using OdInt64 = std::int64_t;
using OdUInt64 = std::uint64_t;
using OdChar = wchar_t;  // 32-bit on Linux, 16-bit on Windows
using OdUInt = unsigned int;

// Result codes of kit operations. Failures are reported as OdError exceptions
// carrying one of these codes; callers that want a number get it negated
// (see OdError::code and odResultToStepCode).
enum OdResult : int {
  eOk = 0,
  eNotImplemented,
  eNotApplicable,
  eInvalidInput,
  eInvalidArgs,
  eNullPtr,
  eOutOfMemory,
  eFileNotFound,
  eCantOpenFile,
  eFileAccessErr,
  eFileSharingViolation,
  eFileInternalErr,
  eDwgFileIsEncrypted,
  eDecryptionError,
  eInvalidDwgVersion,
  eBadDwgHeader,
  eDwgCRCError,
  eDwgObjectImproperlyRead,
  eEndOfFile,
  eInvalidDxfCode,
  eBadDxfSequence,
  eDxfReadError,
  eMakeMeProxy,
  eKeyNotFound,
  eDuplicateKey,
  eInvalidIndex,
  eNotOpenForRead,
  eNotOpenForWrite,
  eWasErased,
  eNotThatKindOfClass,
  eExtendedError,
  eInvalidView,
  eCorruptedFile,
  eSelfReference,
  eXRefDependent,
  eInvalidXrefName,
  eUnsupported,
  eLimitExceeded,
  eNoDatabase,
  eNotInitializedYet,
  eWriteError,
  eLastErrorNum
};

// Text of a result code, used by OdError::description when no message was given.
const char* odResultName(OdResult res);
