// Every way the three programs can fail, and the one table of what the operator reads for each:
// thrown as a FatalError where it happens, told once by each program.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace duv {

enum class Failure {
  IllegalFunctionCall,  // a screen service given an argument outside its range
  BadRecordNumber,
  DiskFull,
  PathNotFound,
  PermissionDenied,
  // The log's locks, each read as PermissionDenied:
  LogInUse,                 // a logbook of the earlier version holds the log alone
  LogInUseByEarlierImport,  // an import of the earlier version holds it
  LogNotShareable,          // on FUSE, whose locks do not reach the other machines
  LogHeldTooLong,           // another writer held the log's end past the wait's deadline
  TooManyFiles,
  PathFileAccessError,
  DeviceIoError,
  DeviceUnavailable,
  DeviceTimeout,
  DeviceFault,
  OutOfPaper,
  // duvlog-adif's refusals and failures, each told by its words alone, with $1 for a file and $2 for
  // the reason:
  BadArguments,         // the command line: what is wrong with it
  InputUnreadable,      // the .adi file could not be opened or read
  InputNotRegular,      // a device, a pipe, a folder: no file of contacts
  InputIsUtf16,         // UTF-16 text, which is not read
  InputIsXml,           // ADIF's XML form, which is not read
  FileRefused,          // malformed records, each named before
  LogUnreadable,        // the log could not be read (an export, a dry run)
  LogUnopenable,        // the log could not be opened for the import
  LogHeldByLogbook,     // a logbook of the earlier version holds the log alone
  LogHeldByImport,      // an import of the earlier version holds the log
  AdifLogNotShareable,  // the log lies on FUSE, whose locks stop at this machine
  AdifLogHeldTooLong,   // another writer held the log's end past the wait
  LogWriteFailed,       // full disk, a file too large, an I/O error: the log cut back
  Interrupted,          // a termination signal: the log cut back
  CutBackFailed,        // the log could not be cut back: what it holds now
  ExportOverTheLog,     // -o names the log itself
  NotALog,              // --log names a pipe, a device, an ADIF file, a picture, a cut log
  OutputIsTheLog,       // standard output or an output is the log, by whatever path
  OverWhatIsRead,       // standard output or an output names the log or another file read
  ExportUnwritable,     // the export's output could not be written
  SettingsUnreadable,   // the settings file's mark letters: the file, the line and why
  ReportToImport,       // a QSL service's report of confirmations given to import
  ReportCutShort,       // a LoTW report without its end marker
  NoAdifRecords,        // confirm: a file with neither a header nor a record
  UnmatchedOverInput,   // --unmatched names the log or the file read
  UnmatchedUnwritable,  // the unmatched confirmations could not be written
  MarksStopped,         // a signal or a failed write stopped confirm: how far it got
  PortInUse,            // listen: another program has the UDP port ($1 the port, $2 the address)
  ListenFailed,         // listen: the socket could not be made, bound or read
  // duvlog-awards' and those of the files the programs read and write on the way:
  CountryFileMissing,     // cty.dat or cty.csv not there or not a regular file
  CountryFileUnreadable,  // the country file could not be read
  CountryFileTooLarge,    // past any country file's size
  CountryFileBad,         // a line that cannot be read ($2 as the parse tells it)
  CountryFileLine,        // the parse: $1 cty.dat or cty.csv, $2 the line's number and what is wrong
  CountryFileEmpty,       // the parse: cty.dat with no entity
  CoastlinesUnreadable,   // the coastline file is no coastline file
  FileUnwritable,         // a file written beside its target could not be made or put in place
  PictureUnwritable,      // the page's picture could not be written
  PageNotDrawn,           // drawing the page failed
  PageNotMade,            // the page could not be made for the print queue
  PageNotPrinted,         // the queue took the page but did not print it: its account
  PageNotSent,            // the page never reached the queue: the printer's failure
  AwardsNotALog,          // --log names a pipe, a device, an ADIF file, a picture, a cut log
  TablesOverWhatIsRead,   // standard output is the log or another file read
  PageOverWhatIsRead,     // the picture's file is the log or another file read
  CannotPrint,            // no way to the print queue in this program
};

// "Illegal function call", "Disk full", ...: the words of the fatal report; empty for the failures of
// the command-line tools, which have no report but their words.
std::string_view FailureText(Failure failure);

// What the failure means, in words for the line on standard error once the terminal is the shell's
// again ("record.dat is in use by ..."); the screen keeps the report's own short text.
// `device_account` is the printer's own account of what went wrong (see PrinterDevice::Account),
// used for the printer's failures when it has one. A tool's failure gives its words with $1 and $2
// as they stand; FatalError fills them in.
std::string FailureInWords(Failure failure, std::string_view device_account = {});

// How many bytes of $1's file name a tool's message shows before it shortens it.
std::size_t FailureShownName(Failure failure);

// The failure's text, so that a test's message names it.
std::ostream& operator<<(std::ostream& out, Failure failure);

}  // namespace duv
