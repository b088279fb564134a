// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/prep/terminal_host.h"

#include "cli/common/next_step_words.h"

#include "base/engine_error.h"

namespace velmora::cli {

namespace {
// Shows a run's stage and progress bar on one terminal line and keeps messages apart from it. draw
// rewrites that line in place and sets m_lineShown; the methods that print call clearLine first,
// which erases the line if one is shown. Row reports are redrawn at most once per drawInterval,
// while a new stage or a finished count is drawn at once.
constexpr auto drawInterval = std::chrono::milliseconds(200);
constexpr int barWidth = 30;
}  // namespace

TerminalHost::TerminalHost(RunInputs inputs, bool showProgress, std::FILE* output, std::FILE* errors)
    : m_inputs(std::move(inputs)), m_showProgress(showProgress), m_output(output), m_errors(errors) {}

void TerminalHost::setStageCaption(std::string_view text) {
  m_stage = text;
  // The old count belongs to the previous stage; with total back at its initial value the new
  // caption does not inherit it.
  m_progress = {};
  draw(true);
}

void TerminalHost::setRowCaption(std::string_view, RowProgress progress) {
  if (!m_showProgress) return;
  m_progress = progress;
  draw(progress.row == progress.total && progress.total > 0);
}

void TerminalHost::draw(bool force) {
  if (!m_showProgress) return;
  auto now = std::chrono::steady_clock::now();
  if (!force && now - m_lastDraw < drawInterval) return;
  m_lastDraw = now;
  std::string line = "\r\x1b[K" + m_stage;
  if (m_progress.total > 0) {
    // Multiplied in 64 bits so that a large row count does not overflow. Row 50 of 200 gives 50 *
    // 30 / 200 = 7 marks and 23 blanks. The row must lie between 0 and total, or a length would be
    // negative.
    int filled = static_cast<int>(static_cast<int64_t>(m_progress.row) * barWidth / m_progress.total);
    line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(barWidth - filled), ' ') + "] " + std::to_string(m_progress.row) +
            "/" + std::to_string(m_progress.total);
  }
  std::fputs(line.c_str(), m_errors);
  std::fflush(m_errors);
  m_lineShown = true;
}

void TerminalHost::clearLine() {
  if (!m_lineShown) return;
  std::fputs("\r\x1b[K", m_errors);
  m_lineShown = false;
}

void TerminalHost::showMessage(std::string_view text) {
  clearLine();
  writeLine(m_errors, text);
  // A message in mid-run (an undefined distance) leaves the progress line below it.
  if (m_showProgress) draw(true);
}

void TerminalHost::showSuccess(std::string_view text) {
  clearLine();
  writeLine(m_output, text);
}

void TerminalHost::writeLine(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void TerminalHost::closeDialog() {
  clearLine();
  // Later reports and messages can no longer bring the progress line back.
  m_showProgress = false;
}

void TerminalHost::describeFailure(const EngineError& error) {
  clearLine();
  std::fprintf(m_errors, "%s\n", error.where().c_str());
  if (const std::string next = nextStepLine(error.nextStep()); !next.empty()) std::fprintf(m_errors, "%s\n", next.c_str());
  std::fflush(m_errors);
}

void TerminalHost::showNote(std::string_view text) {
  clearLine();
  writeLine(m_errors, "note: " + std::string(text));
}

}  // namespace velmora::cli
