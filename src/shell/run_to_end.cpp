#include "shell/run_to_end.h"

#include "core/exit_status.h"
#include "core/fatal_error.h"
#include "logstore/log_store.h"
#include "screen/console.h"
#include "screen/fatal_report.h"
#include "screen/printer_stream.h"
#include "shell/main_loop.h"

namespace duv {
namespace {

// The ending after a fatal error or Ctrl+C: files closed, then one key when a person is there.
int EndAfterFailure(Context& ctx, bool person_present) {
  CloseFiles(ctx);
  if (person_present) AwaitReturnToSystem(ctx.console);
  ctx.console.Present();
  // Not the closing notice's ending: a run cut short by a failure or a break ends with status 1.
  return exit_status::kFailed;
}

}  // namespace

void CloseFiles(Context& ctx) {
  ctx.log.CloseLog();
  try {
    ctx.printer.Close();
  } catch (const FatalError&) {
  }
}

RunEnding RunToEnd(Context& ctx, const std::string& log_path, bool person_present, bool log_on_fuse) {
  RunEnding ending;
  // A signal may also arrive while the ending after a failure waits for its key.
  try {
    try {
      ctx.log.OpenLog(log_path, log_on_fuse);
      ending.status = RunLogbook(ctx);
      ctx.console.Present();
    } catch (const FatalError& error) {
      WriteFatalReport(ctx.console, error);
      ending.failure = error.failure();
      ending.cause = error.cause();
      ending.status = EndAfterFailure(ctx, person_present);
    } catch (const BreakRequested&) {
      WriteBreak(ctx.console);
      ending.status = EndAfterFailure(ctx, person_present);
    }
  } catch (const TerminationRequested& request) {
    CloseFiles(ctx);
    ending.signal = request.signal();
  }
  return ending;
}

}  // namespace duv
