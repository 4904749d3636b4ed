// The outcome of an export whose handlers may free or change what it writes: the error it stops
// with and no file left, or the file written; the writers the tests run it through.
#pragma once

#include <filesystem>
#include <functional>

#include "ExportTestSupport.h"
#include "export/cxXLSExport.h"
#include "tests/support/export/ExportRecorder.h"

// The texts of the export's two ways to stop.
inline const char* const kFreed = "The grid being exported was freed during the export";
inline const char* const kChanged = "The records or columns being exported changed during the export";

struct TExportWriter {
  const char* name;
  Integer type;
  const char* file;  // "" for the recorder, which writes no file
};
inline const TExportWriter kRecorder{"recorder", cxExportToRecorder, ""};
inline const TExportWriter kHtml{"HTML", cxExportToHtml, "out.html"};
inline const TExportWriter kXml{"XML", cxExportToXml, "out.xml"};
inline const TExportWriter kText{"text", cxExportToText, "out.txt"};
inline const TExportWriter kExcel{"Excel", cxExportToExcel, "out.xls"};

// Runs the export of a writer into a fresh folder and checks its outcome: the error it stops
// with and no file at all (no target, no temporary file, no picture folder), or the file written.
// `expected` answers the error (nullptr: none) once the export is over, told the message it
// stopped with ("<none>"); `inspect` reads the recorder's sheet of an export written through it.
inline void ExpectExport(const TExportWriter& writer, const std::function<const char*(const String&)>& expected,
                         const std::function<void(const String&)>& exportTo,
                         const std::function<void(TcxRecordingExportProvider*)>& inspect = nullptr) {
  TTempFolder dir;
  TcxRecordingExportProvider::ClearCreated();
  String message = "<none>";
  try {
    exportTo(*writer.file ? dir.File(writer.file) : String("out.rec"));
  } catch (const Exception& e) {
    message = e.Message();
  }
  size_t files = 0;
  for (auto it = std::filesystem::directory_iterator(dir.Path()); it != std::filesystem::directory_iterator(); ++it)
    ++files;
  Integer commits = 0;
  for (const auto& r : TcxRecordingExportProvider::Created()) commits += r->CommitCount();
  if (const char* error = expected(message)) {
    EXPECT_EQ(message, error);
    EXPECT_EQ(files, 0u) << "a stopped export leaves no file";
    EXPECT_EQ(commits, 0);
  } else {
    EXPECT_EQ(message, "<none>");
    if (*writer.file) {
      EXPECT_TRUE(std::filesystem::exists(dir.File(writer.file)));
    } else {
      EXPECT_EQ(commits, 1);
      if (inspect && commits == 1) inspect(TcxRecordingExportProvider::Created().front().get());
    }
  }
  TcxRecordingExportProvider::ClearCreated();
}

inline void ExpectExport(const TExportWriter& writer, const char* error, const std::function<void(const String&)>& exportTo) {
  ExpectExport(writer, [error](const String&) { return error; }, exportTo);
}
