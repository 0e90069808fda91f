#include "cli/render_command.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/terminal_host.h"
#include "core/render_run.h"

namespace zelvar::cli {

Status CheckOutputPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path);
  if (fs::is_directory(file, ec)) return Status::Error(FileErrorText(path, EISDIR));
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::exists(dir, ec)) return Status::Error(FileErrorText(path, ENOENT));
  if (!fs::is_directory(dir, ec)) return Status::Error(FileErrorText(path, ENOTDIR));
  if (::access(dir.c_str(), W_OK) != 0) return Status::Error(FileErrorText(path, errno));
  return Status::Ok();
}

int RunRender(const RenderOptions& options, std::ostream& errors, std::ostream* progress) {
  auto fail = [&errors](const Status& s) {
    errors << kProgramName << ": " << s.message() << '\n' << std::flush;
    return kExitFailure;
  };
  if (Status s = CheckOutputPath(options.outputFile); !s.ok()) return fail(s);

  // The whole picture is rendered before the file is touched: a failure
  // on the way (colour data file, memory) leaves any existing file alone.
  ProgramState program;
  program.settings = options.settings;
  TerminalHost host(progress);
  const RunResult run = RenderRun(program, host, options.scan);
  host.Finish();
  if (run.outcome == RunOutcome::kFailed) return fail(run.status);

  if (Status s = program.canvas.SaveBmp(options.outputFile); !s.ok()) return fail(s);
  return kExitOk;
}

}  // namespace zelvar::cli
