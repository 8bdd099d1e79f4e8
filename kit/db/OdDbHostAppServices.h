// Services the application gives the kit. OdDbSystemServices opens files;
// OdDbHostAppServices reads and recovers drawings, creates new ones, finds
// files (fonts, images, external references), shows progress and asks for
// passwords. Applications derive from ExSystemServices and
// ExHostAppServices and override what they need.
#pragma once
#include "OdDbDatabase.h"
#include "OdDbDrawingReader.h"
#include "OdStreamBuf.h"

#include <vector>

class OdDbAuditInfo;

class OdDbSystemServices : public OdRxObject {
 public:
  // Opens a file; throws OdError (eFileNotFound, eCantOpenFile) on failure.
  virtual OdStreamBufPtr createFile(const OdString& fileName, Oda::FileAccessMode access = Oda::kFileRead,
                                    Oda::FileShareMode share = Oda::kShareDenyNo,
                                    Oda::FileCreationDisposition disposition = Oda::kOpenExisting) = 0;
  // True when the file exists and can be opened with the given access.
  virtual bool accessFile(const OdString& fileName, int accessMode = Oda::kFileRead) = 0;
};

// Progress display of long operations; the default does nothing.
class OdDbHostAppProgressMeter {
 public:
  virtual ~OdDbHostAppProgressMeter() = default;
  virtual void start(const OdString& displayString = OdString()) { (void)displayString; }
  virtual void stop() {}
  virtual void meterProgress() {}
  virtual void setLimit(int max) { (void)max; }
};

class OdDbHostAppServices : public OdRxObject {
 public:
  // Reads a drawing with the first added reader that recognizes the file's
  // bytes (DWG by its signature, else DXF, once odInitialize has added them);
  // throws OdError when the file cannot be read or no reader takes it. The
  // code-page, partial-loading and sharing arguments are accepted for the
  // callers' sake; texts are always converted to Unicode.
  virtual OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false, bool partialLoad = false,
                                   Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                                   const OdString& password = OdString());
  virtual OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = false, bool partialLoad = false,
                                   const OdString& password = OdString());
  // Reads leniently: keeps what it can and reports the damage through the
  // audit object; throws only when nothing usable was found.
  virtual OdDbDatabasePtr recoverFile(const OdStreamBufPtr& stream, OdDbAuditInfo* auditInfo = nullptr,
                                      const OdString& password = OdString());
  virtual OdDbDatabasePtr recoverFile(const OdString& fileName, OdDbAuditInfo* auditInfo = nullptr,
                                      const OdString& password = OdString());
  // A new drawing, with the default objects when asked.
  virtual OdDbDatabasePtr createDatabase(bool defaultObjects = true,
                                         OdDb::MeasurementValue measurement = OdDb::kEnglish);

  // The path of a file the drawing needs, or empty. Tries the name as given,
  // then the bare name relative to the folder of the drawing being read
  // (backslashes count as separators).
  virtual OdString findFile(const OdString& fileName, OdDbDatabase* db = nullptr,
                            OdDb::FindFileHint hint = OdDb::kDefault);
  // The system services that open files, when the application gave them.
  virtual OdDbSystemServices* systemServices() const;
  void setSystemServices(OdDbSystemServices* s) { m_system = s; }

  virtual OdDbHostAppProgressMeter* newProgressMeter() { return &m_nullMeter; }
  virtual void releaseProgressMeter(OdDbHostAppProgressMeter* meter) { (void)meter; }
  // Asks for the password of a protected drawing; false when none is given.
  virtual bool getPassword(const OdString& dwgName, bool isXref, OdString& password) {
    (void)dwgName;
    (void)isXref;
    password.empty();
    return false;
  }
  // Text of a kit message for a result code.
  virtual OdString getErrorDescription(unsigned code);

  // Adds a reader of a drawing format, asked after those added before it; a
  // reader already added is not added again.
  void addDrawingReader(const OdDbDrawingReader& reader);

  // A reader going through the bytes it was given (starting at `data`) says
  // that it is past `offset` and will seldom look back. When those bytes are
  // a file mapped into memory, the whole pages well behind are let go, so
  // that a large drawing and the database read from it are not resident at
  // once; a look back still works (the pages are read from the file again).
  void readerProgress(const char* data, std::size_t offset);

 private:
  // The file being read, when it is mapped into memory, and how much of its
  // start has been let go.
  struct MappedBytes {
    const char* data = nullptr;
    std::size_t size = 0;
    std::size_t released = 0;
  };
  MappedBytes m_mapped;

  OdDbDatabasePtr readBytes(std::string_view bytes, const OdString& fileName, OdDbAuditInfo* audit);
  OdDbDatabasePtr readNamedFile(const OdString& fileName, OdDbAuditInfo* audit);
  OdDbSystemServices* m_system = nullptr;
  OdDbHostAppProgressMeter m_nullMeter;
  std::vector<OdDbDrawingReader> m_readers;
};

// Default system services over the C++ file streams.
class ExSystemServices : public OdDbSystemServices {
 public:
  OdStreamBufPtr createFile(const OdString& fileName, Oda::FileAccessMode access = Oda::kFileRead,
                            Oda::FileShareMode share = Oda::kShareDenyNo,
                            Oda::FileCreationDisposition disposition = Oda::kOpenExisting) override;
  bool accessFile(const OdString& fileName, int accessMode = Oda::kFileRead) override;
};

// Default host services that are also their own (silent) progress meter.
class ExHostAppServices : public OdDbHostAppServices, public OdDbHostAppProgressMeter {
 public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return this; }
  // Switches the meter's console output off or on (off makes start print nothing).
  void disableOutput(bool off) { m_outputOff = off; }
  void start(const OdString& displayString = OdString()) override;

 private:
  bool m_outputOff = false;
};
