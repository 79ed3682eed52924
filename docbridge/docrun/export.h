#pragma once
// The one export of each document library (lib_VantaWord.so, lib_VantaExcel.so,
// lib_VantaChart.so), looked up by name by docrun.
//
// xml: the whole document, zero-terminated, in windows-1252; owned by the caller.
// Returns 0 when the document was read to its end, -1 when anything failed.
// Nothing is thrown out of it. The chart library returns once its window is closed.

#define ZEP_DOC_EXPORT extern "C" __attribute__((visibility("default")))

ZEP_DOC_EXPORT int ExecuteXMLDocument(const char* xml);

// Name looked up with dlsym.
inline constexpr const char* kExecuteXMLDocumentName = "ExecuteXMLDocument";
using ExecuteXMLDocumentFn = int (*)(const char*);
